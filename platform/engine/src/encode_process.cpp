#include "encode_process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "enginelog.h"

namespace qm::engine {

namespace {

void PutLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// One wait for a process to take data, short enough for a caller's event loop to stay lively.
constexpr int kFeedWaitMs = 100;
// A process that takes no data for this long is stuck, and is ended.
constexpr int kStalledMs = 30000;
// When the channel is complete: how long the process may go without reading before it counts as
// stuck, and how long it may take to exit once it has read everything.
constexpr int kDrainStallMs = 5000;
constexpr int kCompleteExitMs = 30000;
// When the track is cut short the user is waiting: the encoder gets at most kStopDrainMs to take
// what is pending (kStopDrainStallMs if it takes nothing), until kStopExitMs after the stop to
// finish its file, and is then ended: SIGTERM, and SIGKILL at kStopTotalMs.
constexpr int kStopDrainStallMs = 500;
constexpr int kStopDrainMs = 1000;
constexpr int kStopExitMs = 1500;
constexpr int kStopTotalMs = 2000;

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
    EngineWarning("cannot run %s: %s", program.c_str(), std::strerror(error));
    *errorCode = (error == ENOMEM || error == EAGAIN) ? BASS_ERROR_MEM : BASS_ERROR_FILEOPEN;
    return false;
  }
  const auto header = WaveHeader(format);
  m_pending.assign(header.begin(), header.end());
  m_lastProgress = std::chrono::steady_clock::now();
  Flush(0);
  return true;
}

// Writes what is pending for up to waitMs; true when nothing is left. Runs under m_mutex.
bool ExternalEncoder::Flush(int waitMs) {
  if (m_pending.empty() || m_failed) return true;
  size_t written = 0;
  int error = 0;
  const bool ok = m_process.WriteSome(m_pending.data(), m_pending.size(), waitMs, &written, &error);
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(written));
  if (written > 0) m_lastProgress = std::chrono::steady_clock::now();
  if (!ok) Fail();
  return m_pending.empty();
}

// The process takes nothing more: what is pending is dropped. Runs under m_mutex.
void ExternalEncoder::Fail() {
  m_failed = true;
  m_pending.clear();
}

void ExternalEncoder::Feed(const void* data, size_t bytes) {
  std::lock_guard lock(m_mutex);
  if (m_failed || m_finished || bytes == 0) return;
  const auto* p = static_cast<const uint8_t*>(data);
  m_pending.insert(m_pending.end(), p, p + bytes);
  Flush(kFeedWaitMs);
}

bool ExternalEncoder::Failed() {
  std::lock_guard lock(m_mutex);
  return m_failed;
}

bool ExternalEncoder::Ready() {
  std::lock_guard lock(m_mutex);
  if (m_failed || m_finished || Flush(kFeedWaitMs)) return true;
  if (std::chrono::steady_clock::now() - m_lastProgress < std::chrono::milliseconds(kStalledMs))
    return false;
  EngineWarning("the encoder took no data for %d s; it is ended", kStalledMs / 1000);
  Fail();
  Reap(0);
  return true;
}

// Closes the input and waits for the process (see ChildProcess::Finish); its end is kept for
// Exit. Runs under m_mutex.
void ExternalEncoder::Reap(int waitMs, int graceMs) {
  const bool running = m_process.Running();
  const ChildExit exit = m_process.Finish(waitMs, graceMs);
  if (!running) return;
  m_exit = exit;
  m_terminated = m_terminated || exit.terminated;
}

bool ExternalEncoder::Finish(FinishMode mode) {
  std::lock_guard lock(m_mutex);
  if (m_finished) return m_result;
  m_finished = true;
  const auto start = std::chrono::steady_clock::now();
  const bool stuck = !Drain(mode);
  const bool allTaken = m_pending.empty();
  m_pending.clear();
  if (mode == FinishMode::Complete) {
    Reap(stuck ? 0 : kCompleteExitMs);
  } else {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
    const int exitWaitMs = stuck ? 0 : std::max(0, kStopExitMs - static_cast<int>(spent));
    Reap(exitWaitMs, kStopTotalMs - kStopExitMs);
  }
  m_tookAll = !m_failed && allTaken;
  m_result = m_tookAll && m_exit.Success();
  // A write that an interrupt let go before the process took its data failed.
  if (!allTaken) m_failed = true;
  return m_result;
}

void ExternalEncoder::Interrupt() {
  m_interrupted = true;
}

bool ExternalEncoder::Interrupted() const {
  return m_interrupted;
}

// Gives the process what is pending and, after all the data, waits until it has read all of it,
// as long as it keeps taking data. False when it stopped taking any. Runs under m_mutex.
bool ExternalEncoder::Drain(FinishMode mode) {
  const int stallMs = mode == FinishMode::Complete ? kDrainStallMs : kStopDrainStallMs;
  const auto start = std::chrono::steady_clock::now();
  m_lastProgress = start;
  size_t unread = m_process.Unread();
  for (;;) {
    const bool flushed = Flush(kFeedWaitMs);
    const size_t nowUnread = m_process.Unread();
    if (nowUnread < unread) m_lastProgress = std::chrono::steady_clock::now();
    unread = nowUnread;
    if (m_failed || m_process.ReaderGone()) return true;  // nothing more can reach it
    if (flushed && (mode == FinishMode::Stop || unread == 0)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastProgress > std::chrono::milliseconds(stallMs)) return false;
    // After a stop, a process that reads but slowly gets no longer than one that reads nothing.
    if (mode == FinishMode::Stop && now - start > std::chrono::milliseconds(kStopDrainMs))
      return false;
    if (flushed) {
      const timespec slice{0, 10 * 1000 * 1000};
      ::nanosleep(&slice, nullptr);
    }
  }
}

ChildExit ExternalEncoder::Exit() {
  std::lock_guard lock(m_mutex);
  return m_exit;
}

bool ExternalEncoder::TookAll() {
  std::lock_guard lock(m_mutex);
  return m_tookAll;
}

bool ExternalEncoder::Terminated() {
  std::lock_guard lock(m_mutex);
  return m_terminated;
}

}  // namespace qm::engine
