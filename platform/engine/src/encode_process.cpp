#include "encode_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qm::engine {

namespace {

void PutLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::array<uint8_t, kWaveHeaderBytes> WaveHeader(const BASS_CHANNELINFO& format) {
  constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;
  const uint16_t bits = (format.flags & BASS_SAMPLE_8BITS) ? 8 : 16;
  const uint16_t blockAlign = static_cast<uint16_t>(format.chans * bits / 8);
  std::array<uint8_t, kWaveHeaderBytes> header{};
  uint8_t* p = header.data();
  std::memcpy(p, "RIFF", 4);
  PutLe32(p + 4, kUnknownLength);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  PutLe32(p + 16, 16);  // fmt chunk size
  PutLe16(p + 20, 1);   // PCM
  PutLe16(p + 22, static_cast<uint16_t>(format.chans));
  PutLe32(p + 24, format.freq);
  PutLe32(p + 28, format.freq * blockAlign);
  PutLe16(p + 32, blockAlign);
  PutLe16(p + 34, bits);
  std::memcpy(p + 36, "data", 4);
  PutLe32(p + 40, kUnknownLength);
  return header;
}

bool ExternalEncoder::Start(const std::string& program, const std::vector<std::string>& argv,
                            const BASS_CHANNELINFO& format, int* errorCode) {
  std::lock_guard lock(m_mutex);
  int error = 0;
  if (!ChildProcess::Start(program, argv, &m_process, &error)) {
    std::fprintf(stderr, "quillmere engine: cannot run %s: %s\n", program.c_str(),
                 std::strerror(error));
    *errorCode = (error == ENOMEM || error == EAGAIN) ? BASS_ERROR_MEM : BASS_ERROR_FILEOPEN;
    return false;
  }
  const auto header = WaveHeader(format);
  if (!m_process.WriteAll(header.data(), header.size(), &error)) m_failed = true;
  return true;
}

void ExternalEncoder::Feed(const void* data, size_t bytes) {
  std::lock_guard lock(m_mutex);
  if (m_failed || m_finished || bytes == 0) return;
  int error = 0;
  // A failure is reported by Finish; the decoding goes on without this encoder.
  if (!m_process.WriteAll(data, bytes, &error)) m_failed = true;
}

bool ExternalEncoder::Finish() {
  std::lock_guard lock(m_mutex);
  if (m_finished) return m_result;
  m_finished = true;
  const ChildExit exit = m_process.CloseAndWait();
  m_result = !m_failed && exit.Success();
  return m_result;
}

}  // namespace qm::engine
