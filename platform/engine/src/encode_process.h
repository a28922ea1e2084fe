// One external encoder: a child process that gets a WAVE header and then a channel's samples on
// its standard input.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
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

// How an encoder is finished: after all its data (wait for it to write its file), or cut short
// (it gets a moment to finish what it has, then it is ended).
enum class FinishMode { Complete, Stop };

// Thread-safe: blocks may be fed on the decoding thread while another thread stops the encoder.
// No call waits for the process for long: data it does not take at once waits here, and the
// channel is not read further until the process has taken it (Ready).
class ExternalEncoder {
 public:
  // Starts the process (program already resolved to a path) and writes the WAVE header. False
  // with an engine error code when the program could not be run; a header that the process
  // refuses is not a start failure but is reported by Finish.
  bool Start(const std::string& program, const std::vector<std::string>& argv,
             const BASS_CHANNELINFO& format, int* errorCode);
  // Writes one block, or keeps what the process does not take within a short wait; after the
  // first failed write the encoder takes nothing more.
  void Feed(const void* data, size_t bytes);
  // Whether the process has taken every block fed so far, after a short wait for it. A process
  // that takes nothing for kStalledMs is ended and counts as failed.
  bool Ready();
  // Closes the input, waits for the process and tells whether everything went well: all data
  // taken, and a zero exit status. Only the first call does the work.
  bool Finish(FinishMode mode);
  // Whether Finish had to end the process itself.
  bool Terminated();
  // Whether the process has stopped taking data (a failed write, or ended as stalled).
  bool Failed();
  // Any thread, without waiting: a stop is coming. A caller that waits for Ready stops waiting
  // (Interrupted); what is pending stays for Finish to give the process.
  void Interrupt();
  bool Interrupted() const;
  // How the process ended, once Finish (or the end of a stalled process) has reaped it.
  ChildExit Exit();
  // Whether the process took every byte it was given; meaningful after Finish.
  bool TookAll();

 private:
  bool Flush(int waitMs);
  bool Drain(FinishMode mode);
  void Fail();
  void Reap(int waitMs, int graceMs = kTerminateGraceMs);

  std::mutex m_mutex;
  ChildProcess m_process;
  std::vector<uint8_t> m_pending;  // fed but not yet taken by the process
  std::chrono::steady_clock::time_point m_lastProgress;
  bool m_failed = false;
  bool m_finished = false;
  bool m_result = false;
  bool m_terminated = false;
  std::atomic<bool> m_interrupted{false};
  ChildExit m_exit;
  bool m_tookAll = true;
};

}  // namespace qm::engine
