// An encoder of CD audio into a file: 16-bit little-endian stereo PCM at 44100 Hz in, a finished
// file out. The ripping job feeds it the bytes of one track as they are read.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qm::encoders {

constexpr int kCdRate = 44100;
constexpr int kCdChannels = 2;
constexpr int kCdFrameBytes = 4;

class PcmEncoder {
 public:
  virtual ~PcmEncoder() = default;
  // Any byte count; a frame split between two calls is joined. False with `error` set on failure.
  virtual bool Write(const void* pcm, size_t bytes, QString* error) = 0;
  // Completes the file. False when the file could not be completed; it must not be used then.
  virtual bool Finish(QString* error) = 0;
};

// Turns a byte stream of 16-bit little-endian stereo into the samples of whole frames; a frame
// cut between two calls is completed by the next.
template <typename Sample>
class FrameJoiner {
 public:
  // The samples of every frame completed by these bytes, interleaved; valid until the next call.
  const std::vector<Sample>& Join(const void* pcm, size_t bytes) {
    const auto* in = static_cast<const unsigned char*>(pcm);
    m_samples.resize((m_pendingBytes + bytes) / kCdFrameBytes * kCdChannels);
    m_next = 0;
    while (m_pendingBytes > 0 && bytes > 0) {
      m_pending[m_pendingBytes++] = *in++;
      --bytes;
      if (m_pendingBytes == kCdFrameBytes) {
        Take(m_pending);
        m_pendingBytes = 0;
      }
    }
    const size_t frames = bytes / kCdFrameBytes;
    for (size_t f = 0; f < frames; ++f) Take(in + f * kCdFrameBytes);
    const size_t rest = bytes - frames * kCdFrameBytes;
    std::memcpy(m_pending + m_pendingBytes, in + frames * kCdFrameBytes, rest);
    m_pendingBytes += rest;
    return m_samples;
  }

 private:
  void Take(const unsigned char* frame) {
    for (int c = 0; c < kCdChannels; ++c)
      m_samples[m_next++] = static_cast<int16_t>(frame[2 * c] | (frame[2 * c + 1] << 8));
  }

  std::vector<Sample> m_samples;
  size_t m_next = 0;
  unsigned char m_pending[kCdFrameBytes] = {};
  size_t m_pendingBytes = 0;
};

}  // namespace qm::encoders
