// FFmpeg's functions that the WMA encoder calls, loaded when WMA is first used. Linked in, FFmpeg
// and the hundred-odd libraries it needs would be loaded and relocated at every start of the
// program, and their pages would count in its memory, though most runs never write WMA.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace qm::engine {

// clang-format off
#define QM_FFMPEG_FUNCTIONS(X) \
  X(av_audio_fifo_alloc) \
  X(av_audio_fifo_free) \
  X(av_audio_fifo_read) \
  X(av_audio_fifo_size) \
  X(av_audio_fifo_write) \
  X(av_channel_layout_copy) \
  X(av_dict_free) \
  X(av_dict_set) \
  X(av_dict_set_int) \
  X(av_frame_alloc) \
  X(av_frame_free) \
  X(av_frame_get_buffer) \
  X(av_frame_unref) \
  X(av_log_get_level) \
  X(av_log_set_level) \
  X(av_new_packet) \
  X(av_packet_alloc) \
  X(av_packet_free) \
  X(av_packet_rescale_ts) \
  X(av_packet_unref) \
  X(av_samples_set_silence) \
  X(av_write_frame) \
  X(av_write_trailer) \
  X(avcodec_alloc_context3) \
  X(avcodec_find_encoder) \
  X(avcodec_free_context) \
  X(avcodec_open2) \
  X(avcodec_parameters_from_context) \
  X(avcodec_receive_packet) \
  X(avcodec_send_frame) \
  X(avformat_alloc_output_context2) \
  X(avformat_free_context) \
  X(avformat_new_stream) \
  X(avformat_write_header) \
  X(avio_closep) \
  X(avio_flush) \
  X(avio_open2) \
  X(swr_alloc_set_opts2) \
  X(swr_convert) \
  X(swr_free) \
  X(swr_init)
// clang-format on

struct FfmpegApi {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the name is a declarator, never an expression.
#define QM_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
  QM_FFMPEG_FUNCTIONS(QM_FFMPEG_POINTER)
#undef QM_FFMPEG_POINTER
};

// Loads the libraries of the FFmpeg version the program was built with, once. False when one of
// them or one of the functions is missing; the reason is printed once on the engine's log.
bool LoadFfmpeg();

// The functions; only once LoadFfmpeg has returned true.
const FfmpegApi& Ff();

}  // namespace qm::engine
