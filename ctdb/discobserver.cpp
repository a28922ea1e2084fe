/*
 * Add() sums the CRC at once and queues a copy for Run(), which feeds the parity encoder in the
 * same order. One condition variable signals room in the queue, new work and idleness, hence
 * notify_all throughout.
 */
#include "discobserver.h"

namespace qm::ctdb {

DiscObserver::DiscObserver(const Layout& layout)
    : m_crc(layout), m_parity(layout), m_thread([this] { Run(); }) {}

DiscObserver::~DiscObserver() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
    // Blocks still queued are dropped; one already being encoded is finished before join()
    // returns.
    m_queue.clear();
  }
  m_changed.notify_all();
  m_thread.join();
}

void DiscObserver::Add(const void* pcm, size_t bytes) {
  m_crc.Add(pcm, bytes);
  const auto* p = static_cast<const uint8_t*>(pcm);
  std::vector<uint8_t> block(p, p + bytes);
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queue.size() < kMaxQueuedBlocks; });
  m_queue.push_back(std::move(block));
  lock.unlock();
  m_changed.notify_all();
}

void DiscObserver::Finish() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

// Runs on the parity thread.
void DiscObserver::Run() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_closing || !m_queue.empty(); });
    if (m_closing) return;
    std::vector<uint8_t> block = std::move(m_queue.front());
    m_queue.pop_front();
    // Set under the lock that popped the block, so Finish() cannot take an empty queue for
    // finished work.
    m_busy = true;
    lock.unlock();
    m_changed.notify_all();
    m_parity.Add(block.data(), block.size());
    lock.lock();
    m_busy = false;
    m_changed.notify_all();
  }
}

}  // namespace qm::ctdb
