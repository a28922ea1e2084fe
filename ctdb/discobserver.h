// What the rip's reader feeds with the disc's PCM in track order: the CRC is summed on the
// reader's thread (zlib's CRC costs little), the parity on a thread of its own that takes copies
// of the blocks from a bounded queue, so that the reader waits only if the parity falls far
// behind. Lock order: only m_mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "disccrc.h"
#include "parityencoder.h"

namespace qm::ctdb {

class DiscObserver {
 public:
  explicit DiscObserver(const Layout& layout);
  ~DiscObserver();  // stops the parity thread (Finish() first to keep its result)
  DiscObserver(const DiscObserver&) = delete;
  DiscObserver& operator=(const DiscObserver&) = delete;

  // Runs on the reader's thread.
  void Add(const void* pcm, size_t bytes);
  // Waits until the parity has taken every block. Call once the last block is added.
  void Finish();

  const DiscCrc& Crc() const { return m_crc; }
  const ParityEncoder& Parity() const { return m_parity; }  // after Finish()

 private:
  void Run();  // the parity thread

  static constexpr size_t kMaxQueuedBlocks = 64;
  DiscCrc m_crc;
  ParityEncoder m_parity;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::vector<uint8_t>> m_queue;
  bool m_closing = false;
  bool m_busy = false;
  std::thread m_thread;
};

}  // namespace qm::ctdb
