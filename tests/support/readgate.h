// Holds a rip's reader at the `block`-th block (from 1) of track `number`, or with `block` 0 before
// the track's first block, until opened: what the job does meanwhile (its labels, its files, a
// stop) is then certain. Waits at most 20 s, so a test that never opens it fails instead of
// hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "paralleljob.h"

namespace qm::test {

class ReadGate : public ripping::PcmObserver {
 public:
  ReadGate(int number, int block) : m_number(number), m_block(block) {}

  // On the reader thread.
  void TrackStarting(int32_t index) override {
    if (index + 1 == m_number && m_block == 0) Hold();
  }
  void Pcm(int32_t index, const uint8_t*, size_t) override {
    if (index + 1 == m_number && ++m_seen == m_block) Hold();
  }
  bool Holding() const {
    std::lock_guard lock(m_mutex);
    return m_holding;
  }
  void Open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  void Hold() {
    std::unique_lock lock(m_mutex);
    m_holding = true;
    m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    m_holding = false;
  }

  const int m_number, m_block;
  int m_seen = 0;  // the reader's alone
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_holding = false, m_open = false;
};

}  // namespace qm::test
