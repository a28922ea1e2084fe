/*
 * Turns 16-bit stereo PCM into an ASF file of WMA data through FFmpeg. Open builds the codec,
 * muxer, converter and sample queue, and creates the file last. Write joins new bytes to the
 * carried remainder, converts whole sample frames to planar float and queues them; EncodeFifo cuts
 * the queue into codec frames, SendFrame encodes them, and MuxPacket gathers the results until
 * FlushGroup writes one ASF payload. The header must precede the audio, so the first Write, or
 * Close, writes it if SetTag has not. Once m_broken is set, SetTag and Write refuse calls, and
 * Close just flushes and closes the file.
 */
#include "wma_encoder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <strings.h>

#include <cmath>
#include <cstring>

#include "ffmpegapi.h"

namespace qm::engine {

void FfmpegDeleter::operator()(AVCodecContext* context) const {
  Ff().avcodec_free_context(&context);
}
void FfmpegDeleter::operator()(AVFormatContext* context) const {
  // avformat_free_context does not close the I/O context, so the file is closed first; pb is null
  // when the file was never opened or Close has already closed it.
  if (context->pb) Ff().avio_closep(&context->pb);
  Ff().avformat_free_context(context);
}
void FfmpegDeleter::operator()(SwrContext* context) const {
  Ff().swr_free(&context);
}
void FfmpegDeleter::operator()(AVAudioFifo* fifo) const {
  Ff().av_audio_fifo_free(fifo);
}
void FfmpegDeleter::operator()(AVFrame* frame) const {
  Ff().av_frame_free(&frame);
}
void FfmpegDeleter::operator()(AVPacket* packet) const {
  Ff().av_packet_free(&packet);
}

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSampleFrame = kChannels * 2;
// An encoder whose real rate is further than this from the rate asked encodes another rate.
constexpr double kRateTolerance = 0.05;
// ASF packet framing, in bytes: the packet header with its payload count, and each payload's
// header (stream, object number, offset, replicated size and time, payload length).
constexpr int kAsfPacketHeader = 12;
constexpr int kAsfPayloadHeader = 17;
// Payloads of about this size keep the framing near 2% of the data, and the padding of the last
// packet small.
constexpr int kAsfPayloadTarget = 2000;
constexpr int kAsfPacketMax = 65536;

// The design's WMA tag names, as the ASF muxer stores them where players look: the five fields
// of the content description object go by FFmpeg's lower-case keys; the others keep their
// WM/ names, which the muxer writes as extended content descriptors.
std::string MuxerKey(const std::string& name) {
  struct Mapping {
    const char* tag;
    const char* key;
  };
  static constexpr Mapping kKeys[] = {{"Title", "title"},
                                      {"Author", "author"},
                                      {"Copyright", "copyright"},
                                      {"Description", "comment"},
                                      {"Rating", "rating"}};
  // The match ignores case, so "TITLE" and "title" both give the key "title"; a name outside the
  // table comes back unchanged, its case included.
  for (const Mapping& mapping : kKeys)
    if (::strcasecmp(name.c_str(), mapping.tag) == 0) return mapping.key;
  return name;
}

}  // namespace

FfmpegPtr<AVCodecContext> OpenWmaCodec(int freq, int bitrate) {
  if (!LoadFfmpeg()) return nullptr;
  const AVCodec* codec = Ff().avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  if (codec == nullptr) return nullptr;
  FfmpegPtr<AVCodecContext> context(Ff().avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context->sample_rate = freq;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  Ff().av_channel_layout_copy(&context->ch_layout, &stereo);
  context->bit_rate = bitrate;
  context->time_base = AVRational{1, freq};
  context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the ASF muxer wants it
  if (Ff().avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  // Both values serve as divisors, frame_size just below and block_align in FramesPerAsfPacket, so
  // zero must not get past here.
  if (context->block_align <= 0 || context->frame_size <= 0) return nullptr;
  // The rate follows from the fixed block size: 743-byte blocks of 2048 samples at 44100 Hz make 8
  // * 743 * 44100 / 2048, about 127993 bit/s, well within the 6400 allowed around 128000.
  const double real = 8.0 * context->block_align * freq / context->frame_size;
  if (std::fabs(real - bitrate) > kRateTolerance * bitrate) return nullptr;
  return context;
}

// Rounds down to whole frames: 743-byte frames give 2000 / 743 = 2. A frame larger than the target
// gives 0, which the lower bound raises to 1. The second quotient caps the packet at kAsfPacketMax
// and takes effect only if the target is raised beyond it.
int FramesPerAsfPacket(int blockAlign) {
  const int frames = kAsfPayloadTarget / blockAlign;
  const int fitting = (kAsfPacketMax - kAsfPacketHeader - kAsfPayloadHeader) / blockAlign;
  return std::max(1, std::min(frames, fitting));
}

// Two 743-byte frames need 12 + 17 + 1486 = 1515 bytes. WriteHeader passes this size to the muxer,
// so it must come from the same frame count at which MuxPacket flushes, or a full group would not
// fill its packet exactly.
int AsfPacketSize(int blockAlign, int framesPerPacket) {
  return kAsfPacketHeader + kAsfPayloadHeader + blockAlign * framesPerPacket;
}

std::unique_ptr<WmaEncoder> WmaEncoder::Open(DWORD freq, DWORD bitrate, const std::string& path,
                                             int* errorCode) {
  std::unique_ptr<WmaEncoder> encoder(new WmaEncoder);
  *errorCode = BASS_ERROR_NOTAVAIL;
  // The error code is set ahead of each stage, so a plain return reports the stage that failed;
  // the unique_ptr then frees whatever was built so far.
  if (!LoadFfmpeg()) return nullptr;
  *errorCode = BASS_ERROR_ILLPARAM;
  encoder->m_codec = OpenWmaCodec(static_cast<int>(freq), static_cast<int>(bitrate));
  if (!encoder->m_codec) return nullptr;
  AVCodecContext* codec = encoder->m_codec.get();
  *errorCode = BASS_ERROR_MEM;
  AVFormatContext* format = nullptr;
  if (Ff().avformat_alloc_output_context2(&format, nullptr, "asf", nullptr) < 0) return nullptr;
  encoder->m_format.reset(format);
  AVStream* stream = Ff().avformat_new_stream(format, nullptr);
  if (stream == nullptr || Ff().avcodec_parameters_from_context(stream->codecpar, codec) < 0)
    return nullptr;
  stream->time_base = codec->time_base;
  SwrContext* resampler = nullptr;
  // Rate and layout are the same on both sides, so this only turns interleaved 16-bit samples into
  // planar float, one sample out for each one in.
  if (Ff().swr_alloc_set_opts2(&resampler, &codec->ch_layout, AV_SAMPLE_FMT_FLTP,
                               codec->sample_rate, &codec->ch_layout, AV_SAMPLE_FMT_S16,
                               codec->sample_rate, 0, nullptr) < 0)
    return nullptr;
  encoder->m_resampler.reset(resampler);
  if (Ff().swr_init(resampler) < 0) return nullptr;
  // One codec frame is just the starting capacity; av_audio_fifo_write enlarges the queue when a
  // Write brings more.
  encoder->m_fifo.reset(Ff().av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kChannels, codec->frame_size));
  encoder->m_frame.reset(Ff().av_frame_alloc());
  encoder->m_packet.reset(Ff().av_packet_alloc());
  if (!encoder->m_fifo || !encoder->m_frame || !encoder->m_packet) return nullptr;
  // The "file:" prefix keeps a name with a colon from being read as another protocol.
  const std::string url = "file:" + path;
  // The file is opened after everything else has succeeded, so a refused rate or a failed
  // allocation leaves nothing at path.
  if (Ff().avio_open2(&format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr) < 0) {
    *errorCode = BASS_ERROR_CREATE;
    return nullptr;
  }
  encoder->m_framesPerPacket = FramesPerAsfPacket(codec->block_align);
  // Until this point m_closed is true, so an encoder dropped by a failed return is freed without
  // its destructor trying to write a header and trailer.
  encoder->m_closed = false;
  *errorCode = BASS_OK;
  return encoder;
}

WmaEncoder::~WmaEncoder() {
  // Finishes a file the caller did not close; a failure here has nobody to be reported to.
  int ignored = 0;
  if (!m_closed) Close(&ignored);
}

bool WmaEncoder::SetTag(const std::string& name, const std::string& text, int* errorCode) {
  if (m_closed || m_broken) {
    *errorCode = BASS_ERROR_HANDLE;
    return false;
  }
  // Tags are written as part of the header, so they are refused once it is out, also when the
  // first Write put it there.
  if (m_headerWritten) {
    *errorCode = BASS_ERROR_ALREADY;
    return false;
  }
  if (name.empty() && text.empty()) return WriteHeader(errorCode);
  if (name.empty()) {
    *errorCode = BASS_ERROR_ILLPARAM;
    return false;
  }
  // With flags 0 a repeated tag replaces its earlier value.
  if (Ff().av_dict_set(&m_format->metadata, MuxerKey(name).c_str(), text.c_str(), 0) < 0) {
    *errorCode = BASS_ERROR_MEM;
    return false;
  }
  *errorCode = BASS_OK;
  return true;
}

bool WmaEncoder::WriteHeader(int* errorCode) {
  AVDictionary* options = nullptr;
  Ff().av_dict_set_int(&options, "packet_size",
                       AsfPacketSize(m_codec->block_align, m_framesPerPacket), 0);
  // The call replaces the dictionary with one of the options it did not use, so it has to be freed
  // after success and failure alike.
  const int result = Ff().avformat_write_header(m_format.get(), &options);
  Ff().av_dict_free(&options);
  if (result < 0) {
    // The header may be partly written, so it is not tried again.
    m_broken = true;
    *errorCode = BASS_ERROR_CREATE;
    return false;
  }
  m_headerWritten = true;
  *errorCode = BASS_OK;
  return true;
}

bool WmaEncoder::Write(const uint8_t* data, size_t bytes, int* errorCode) {
  if (m_closed || m_broken) {
    *errorCode = BASS_ERROR_HANDLE;
    return false;
  }
  if (!m_headerWritten && !WriteHeader(errorCode)) return false;
  m_carry.insert(m_carry.end(), data, data + bytes);
  // Only whole sample frames are converted: 10 carried bytes give 2 sample frames, 8 bytes are
  // erased below, and 2 stay for the next call.
  const int samples = static_cast<int>(m_carry.size() / kBytesPerSampleFrame);
  if (samples > 0) {
    for (auto& plane : m_planes) plane.resize(static_cast<size_t>(samples));
    uint8_t* out[kChannels] = {reinterpret_cast<uint8_t*>(m_planes[0].data()),
                               reinterpret_cast<uint8_t*>(m_planes[1].data())};
    const uint8_t* in[1] = {m_carry.data()};
    const int converted = Ff().swr_convert(m_resampler.get(), out, samples, in, samples);
    if (converted < 0 || Ff().av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(out),
                                                  converted) < converted) {
      // Samples may already have left the converter without reaching the queue, so going on would
      // leave a gap in the audio.
      m_broken = true;
      *errorCode = BASS_ERROR_MEM;
      return false;
    }
    m_carry.erase(m_carry.begin(), m_carry.begin() + samples * kBytesPerSampleFrame);
  }
  if (!EncodeFifo(false, errorCode)) return false;
  *errorCode = BASS_OK;
  return true;
}

bool WmaEncoder::EncodeFifo(bool final, int* errorCode) {
  const int frameSize = m_codec->frame_size;
  // With 5000 samples queued and a frame size of 2048, two frames go out and 904 samples wait for
  // more input; when final is set, those 904 become a third, padded frame.
  while (Ff().av_audio_fifo_size(m_fifo.get()) >= frameSize ||
         (final && Ff().av_audio_fifo_size(m_fifo.get()) > 0)) {
    AVFrame* frame = m_frame.get();
    // The encoder may still hold a reference to the previous buffer, so each round lets go of it
    // and allocates a new one. The unref also resets the fields, and av_frame_get_buffer needs
    // them set again first.
    Ff().av_frame_unref(frame);
    frame->nb_samples = frameSize;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = m_codec->sample_rate;
    if (Ff().av_channel_layout_copy(&frame->ch_layout, &m_codec->ch_layout) < 0 ||
        Ff().av_frame_get_buffer(frame, 0) < 0) {
      *errorCode = BASS_ERROR_MEM;
      return false;
    }
    const int got =
        Ff().av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), frameSize);
    if (got < frameSize)  // the last frame: wmav2 takes whole frames only, so pad with silence
      Ff().av_samples_set_silence(frame->data, got, frameSize - got, kChannels, AV_SAMPLE_FMT_FLTP);
    // Timestamps count samples, matching the codec time base of 1/freq: with 2048-sample frames
    // they run 0, 2048, 4096.
    frame->pts = m_samplesIn;
    m_samplesIn += frameSize;
    if (!SendFrame(frame, errorCode)) return false;
  }
  return true;
}

// Sends one frame, or null to drain the encoder at the end, then takes packets until it has no
// more. EAGAIN means it wants further input, EOF that draining is complete; both are normal ends.
// Emptying it here leaves it ready to accept the next frame.
bool WmaEncoder::SendFrame(AVFrame* frame, int* errorCode) {
  if (Ff().avcodec_send_frame(m_codec.get(), frame) < 0) {
    m_broken = true;
    *errorCode = BASS_ERROR_UNKNOWN;
    return false;
  }
  for (;;) {
    const int result = Ff().avcodec_receive_packet(m_codec.get(), m_packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) {
      m_broken = true;
      *errorCode = BASS_ERROR_UNKNOWN;
      return false;
    }
    const bool muxed = MuxPacket(*m_packet, errorCode);
    // Released before the result is looked at, so the packet is let go on failure too.
    Ff().av_packet_unref(m_packet.get());
    if (!muxed) return false;
  }
}

// Collects encoded frames until one ASF payload is full: the muxer pads every packet whose
// next frame does not fit, so single frames in packets cost up to half the bitrate again.
bool WmaEncoder::MuxPacket(const AVPacket& packet, int* errorCode) {
  // The group carries the timestamp of its first frame and the summed duration of its frames.
  if (m_groupFrames == 0) {
    m_groupPts = packet.pts;
    m_groupDuration = 0;
  }
  m_group.insert(m_group.end(), packet.data, packet.data + packet.size);
  m_groupDuration += packet.duration;
  if (++m_groupFrames < m_framesPerPacket) return true;
  return FlushGroup(errorCode);
}

bool WmaEncoder::FlushGroup(int* errorCode) {
  // Close may arrive just after a full group went out, and then there is nothing to write.
  if (m_groupFrames == 0) return true;
  FfmpegPtr<AVPacket> out(Ff().av_packet_alloc());
  if (!out || Ff().av_new_packet(out.get(), static_cast<int>(m_group.size())) < 0) {
    m_broken = true;
    *errorCode = BASS_ERROR_MEM;
    return false;
  }
  std::memcpy(out->data, m_group.data(), m_group.size());
  out->pts = out->dts = m_groupPts;
  out->duration = m_groupDuration;
  out->flags = AV_PKT_FLAG_KEY;
  out->stream_index = 0;
  // Must follow the header, because avformat_write_header may replace the stream's time base with
  // the muxer's own.
  Ff().av_packet_rescale_ts(out.get(), m_codec->time_base, m_format->streams[0]->time_base);
  m_group.clear();
  m_groupFrames = 0;
  // av_write_frame leaves ownership of the packet with the caller, so out frees it on either path.
  if (Ff().av_write_frame(m_format.get(), out.get()) < 0 || OutputFailed()) {
    m_broken = true;
    *errorCode = BASS_ERROR_CREATE;
    return false;
  }
  return true;
}

bool WmaEncoder::OutputFailed() const {
  return m_format->pb && m_format->pb->error < 0;
}

bool WmaEncoder::Close(int* errorCode) {
  if (m_closed) {
    *errorCode = BASS_ERROR_HANDLE;
    return false;
  }
  // Set before the work, so a Close that fails is not repeated by the caller or the destructor.
  m_closed = true;
  *errorCode = BASS_ERROR_CREATE;  // an encoder broken by an earlier failure cannot finish
  // The order matters: header, then the queued samples, then the frames the encoder holds back,
  // then the group not yet full. The first failure stops the chain and leaves its own error code.
  // With no audio written, this still produces a header and a trailer.
  bool ok = !m_broken && (m_headerWritten || WriteHeader(errorCode)) &&
            EncodeFifo(true, errorCode) && SendFrame(nullptr, errorCode) && FlushGroup(errorCode);
  if (ok && Ff().av_write_trailer(m_format.get()) < 0) {
    *errorCode = BASS_ERROR_CREATE;
    ok = false;
  }
  // avio_close does not report a buffered write that failed, so flush and ask first.
  if (m_format->pb) Ff().avio_flush(m_format->pb);
  // Testing ok keeps the code of an earlier failure from being overwritten.
  if (OutputFailed() && ok) {
    *errorCode = BASS_ERROR_CREATE;
    ok = false;
  }
  // ok is tested last so that the file is closed even after a failure. avio_closep also nulls pb,
  // which keeps FfmpegDeleter from closing it again.
  if (m_format->pb && Ff().avio_closep(&m_format->pb) < 0 && ok) {
    *errorCode = BASS_ERROR_CREATE;
    ok = false;
  }
  if (ok) *errorCode = BASS_OK;
  return ok;
}

}  // namespace qm::engine
