// A WMA (wmav2 in ASF) file encoder over FFmpeg, fed 16-bit interleaved PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bass.h"

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace qm::engine {

struct FfmpegDeleter {
  void operator()(AVCodecContext* context) const;
  void operator()(AVFormatContext* context) const;  // closes its file too
  void operator()(SwrContext* context) const;
  void operator()(AVAudioFifo* fifo) const;
  void operator()(AVFrame* frame) const;
  void operator()(AVPacket* packet) const;
};
template <typename T>
using FfmpegPtr = std::unique_ptr<T, FfmpegDeleter>;

// An opened wmav2 encoder for stereo at `freq` and `bitrate`, or null when the encoder does not
// take that rate as asked (it refuses it, or it would encode at a rate far from it).
FfmpegPtr<AVCodecContext> OpenWmaCodec(int freq, int bitrate);

// The ASF packet size that holds `framesPerPacket` encoded frames of `blockAlign` bytes in one
// payload, so that little padding is written.
int AsfPacketSize(int blockAlign, int framesPerPacket);
// How many encoded frames go into one ASF payload for frames of `blockAlign` bytes.
int FramesPerAsfPacket(int blockAlign);

// Not thread-safe; the caller serialises the calls on one encoder. Every failing call returns
// false with an engine error code.
class WmaEncoder {
 public:
  // Creates the output file (`path` is UTF-8 and taken literally) and the encoder.
  static std::unique_ptr<WmaEncoder> Open(DWORD freq, DWORD bitrate, const std::string& path,
                                          int* errorCode);
  ~WmaEncoder();
  WmaEncoder(const WmaEncoder&) = delete;
  WmaEncoder& operator=(const WmaEncoder&) = delete;

  // A tag, before the header is written; an empty name with an empty text ends the tags and
  // writes the header.
  bool SetTag(const std::string& name, const std::string& text, int* errorCode);
  // Any number of bytes of 16-bit interleaved PCM; a partial sample waits for the next call.
  bool Write(const uint8_t* data, size_t bytes, int* errorCode);
  // Encodes what is left (the last frame padded with silence), and finishes the file.
  bool Close(int* errorCode);

 private:
  WmaEncoder() = default;
  bool WriteHeader(int* errorCode);
  bool EncodeFifo(bool final, int* errorCode);
  bool SendFrame(AVFrame* frame, int* errorCode);
  bool MuxPacket(const AVPacket& packet, int* errorCode);
  bool FlushGroup(int* errorCode);
  // A write to the file failed (avio keeps the error to itself until asked).
  bool OutputFailed() const;

  FfmpegPtr<AVFormatContext> m_format;
  FfmpegPtr<AVCodecContext> m_codec;
  FfmpegPtr<SwrContext> m_resampler;
  FfmpegPtr<AVAudioFifo> m_fifo;
  FfmpegPtr<AVFrame> m_frame;
  FfmpegPtr<AVPacket> m_packet;
  std::vector<uint8_t> m_carry;    // bytes of a sample frame not yet complete
  std::vector<float> m_planes[2];  // conversion buffers, one per channel
  std::vector<uint8_t> m_group;    // encoded frames waiting to fill one ASF payload
  int64_t m_groupPts = 0;
  int64_t m_groupDuration = 0;
  int m_groupFrames = 0;
  int m_framesPerPacket = 1;
  int64_t m_samplesIn = 0;
  bool m_headerWritten = false;
  bool m_broken = false;
  bool m_closed = true;  // until Open has made everything
};

}  // namespace qm::engine
