// The silent output: consumes audio at the real sample rate, as a sound card would, so that
// positions and ends of tracks keep time on machines without sound.
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "bass.h"
#include "output.h"

namespace qm::engine {
namespace {

using Clock = std::chrono::steady_clock;

// Holds as much audio as a small sound card buffer would.
constexpr double kBufferSeconds = 0.08;

class NullOutput final : public AudioOutput {
 public:
  bool Open(SampleFormat, int rate, int, int*) override {
    std::lock_guard lock(m_mutex);
    m_rate = rate;
    m_capacity = static_cast<uint64_t>(rate * kBufferSeconds);
    Restart(Clock::now());
    return true;
  }

  bool Write(const void*, size_t frameCount) override {
    std::unique_lock lock(m_mutex);
    for (;;) {
      const auto now = Clock::now();
      const uint64_t played = PlayedFrames(now);
      if (played >= m_written && !m_paused) Restart(now);  // ran dry: the clock starts anew
      const uint64_t queued = m_written - PlayedFrames(now);
      if (queued + frameCount <= m_capacity || queued == 0) break;
      const uint64_t excess = queued + frameCount - m_capacity;
      const auto wait = std::chrono::microseconds(excess * 1000000 / m_rate + 1);
      lock.unlock();
      std::this_thread::sleep_for(wait);
      lock.lock();
    }
    m_written += frameCount;
    return true;
  }

  void Drain() override {
    for (;;) {
      const size_t left = Delay();
      if (left == 0) return;
      std::this_thread::sleep_for(std::chrono::microseconds(left * 1000000 / m_rate + 1));
    }
  }

  size_t Delay() override {
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(m_written - PlayedFrames(Clock::now()));
  }

  void Pause(bool paused) override {
    std::lock_guard lock(m_mutex);
    if (paused == m_paused) return;
    const auto now = Clock::now();
    m_baseFrames = PlayedFrames(now);
    m_baseTime = now;
    m_paused = paused;
  }

  void Flush() override {
    std::lock_guard lock(m_mutex);
    m_written = PlayedFrames(Clock::now());
  }

 private:
  uint64_t PlayedFrames(Clock::time_point now) const {
    if (m_paused) return m_baseFrames;
    const double seconds = std::chrono::duration<double>(now - m_baseTime).count();
    return std::min(m_written, m_baseFrames + static_cast<uint64_t>(seconds * m_rate));
  }

  void Restart(Clock::time_point now) {
    m_baseFrames = m_written;
    m_baseTime = now;
  }

  std::mutex m_mutex;
  int m_rate = 44100;
  uint64_t m_capacity = 0;
  uint64_t m_written = 0;     // frames ever written
  uint64_t m_baseFrames = 0;  // frames played at m_baseTime
  Clock::time_point m_baseTime;
  bool m_paused = false;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateNullOutput() {
  return std::make_unique<NullOutput>();
}

}  // namespace qm::engine
