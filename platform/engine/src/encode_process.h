// One external encoder: a child process that gets a WAVE header and then a channel's samples on
// its standard input.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "bass.h"
#include "process.h"

namespace qm::engine {

constexpr size_t kWaveHeaderBytes = 44;

// A canonical 44-byte PCM WAVE header for the channel's format. The length is not known in
// advance, so both size fields hold 0xFFFFFFFF, which encoders read as "until the input ends".
std::array<uint8_t, kWaveHeaderBytes> WaveHeader(const BASS_CHANNELINFO& format);

// Thread-safe: blocks may be fed on the decoding thread while another thread stops the encoder.
class ExternalEncoder {
 public:
  // Starts the process (program already resolved to a path) and writes the WAVE header. False
  // with an engine error code when the program could not be run; a header that the process
  // refuses is not a start failure but is reported by Finish.
  bool Start(const std::string& program, const std::vector<std::string>& argv,
             const BASS_CHANNELINFO& format, int* errorCode);
  // Writes one block; after the first failed write the encoder takes nothing more.
  void Feed(const void* data, size_t bytes);
  // Closes the input, waits for the process and tells whether everything went well: all data
  // taken, and a zero exit status. Only the first call does the work.
  bool Finish();

 private:
  std::mutex m_mutex;
  ChildProcess m_process;
  bool m_failed = false;
  bool m_finished = false;
  bool m_result = false;
};

}  // namespace qm::engine
