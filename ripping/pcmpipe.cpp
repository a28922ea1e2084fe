/*
 * Carries PCM blocks from a reading thread to encoding threads while limiting the bytes queued.
 * Push charges a block to the shared budget before queueing it, and Pop refunds it after
 * dequeuing, which may wake the reader. Budget and pipe lock separately, and a pipe calls the
 * budget only with its own lock released. Cancelling makes Push fail, while abandoning a pipe lets
 * Push succeed and drop the block.
 */
#include "pcmpipe.h"

#include <algorithm>

namespace qm::ripping {

PcmBlock BlockPool::Take() {
  std::lock_guard lock(m_mutex);
  if (m_blocks.empty()) return {};
  PcmBlock block = std::move(m_blocks.back());
  m_blocks.pop_back();
  return block;
}

void BlockPool::Give(PcmBlock block) {
  std::lock_guard lock(m_mutex);
  m_blocks.push_back(std::move(block));
}

// A waiting reader goes on once an eighth of the bound is free again, not at each block an encoder
// takes: waking it for every block would cost a context switch each time.
bool PcmBudget::ReaderMayGoOn() const {
  // With a limit of 800 and 100 wanted, the reader resumes at 600 held, since 600 + 100 <= 700.
  // The zero test admits a block too large ever to meet that sum.
  return m_cancelled || m_held == 0 || m_held + m_wanted <= m_limit - m_limit / 8;
}

bool PcmBudget::Acquire(size_t bytes) {
  std::unique_lock lock(m_mutex);
  if (!m_cancelled && m_held > 0 && m_held + bytes > m_limit) {
    ++m_waits;
    m_wanted = bytes;
    m_readerWaits = true;
    m_freed.wait(lock, [&] { return ReaderMayGoOn(); });
    m_readerWaits = false;
  }
  // Cancelling also ends the wait, so this check comes after it and nothing is charged.
  if (m_cancelled) return false;
  m_held += bytes;
  m_peak = std::max(m_peak, m_held);
  return true;
}

void PcmBudget::Release(size_t bytes) {
  bool wake = false;
  {
    std::lock_guard lock(m_mutex);
    // Clamped because the unsigned count would wrap below zero.
    m_held -= std::min(bytes, m_held);
    wake = m_readerWaits && ReaderMayGoOn();
  }
  if (wake) m_freed.notify_all();
}

void PcmBudget::Cancel() {
  {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
  }
  m_freed.notify_all();
}

size_t PcmBudget::Held() const {
  std::lock_guard lock(m_mutex);
  return m_held;
}

size_t PcmBudget::Peak() const {
  std::lock_guard lock(m_mutex);
  return m_peak;
}

int PcmBudget::Waits() const {
  std::lock_guard lock(m_mutex);
  return m_waits;
}

TrackPipe::~TrackPipe() {
  Abandon();
}

bool TrackPipe::Push(PcmBlock block) {
  const size_t bytes = block.size();
  {
    std::lock_guard lock(m_mutex);
    m_pushed += bytes;
    if (m_abandoned) return true;
  }
  // The budget is taken without the pipe's lock, so the encoder can go on popping meanwhile.
  if (!m_budget.Acquire(bytes)) return false;
  {
    std::lock_guard lock(m_mutex);
    // Abandon may have run during Acquire. It refunds only queued blocks, so this one's bytes are
    // given back below.
    if (!m_abandoned) {
      m_blocks.push_back(std::move(block));
      m_changed.notify_all();
      return true;
    }
  }
  m_budget.Release(bytes);
  return true;
}

void TrackPipe::End(ReadEnd end, const QString& reason, std::optional<TrackMessage> message) {
  {
    std::lock_guard lock(m_mutex);
    m_end = end;
    m_reason = reason;
    m_message = std::move(message);
  }
  m_changed.notify_all();
}

std::optional<PcmBlock> TrackPipe::Pop() {
  std::optional<PcmBlock> block;
  {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock,
                   [&] { return m_abandoned || !m_blocks.empty() || m_end != ReadEnd::Open; });
    // Blocks queued before the end still come out: with two left, the third Pop returns nothing.
    if (m_abandoned || m_blocks.empty()) return std::nullopt;
    block = std::move(m_blocks.front());
    m_blocks.pop_front();
  }
  m_budget.Release(block->size());
  return block;
}

void TrackPipe::WaitForData() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return m_abandoned || !m_blocks.empty() || m_end != ReadEnd::Open; });
}

void TrackPipe::Abandon() {
  size_t dropped = 0;
  {
    std::lock_guard lock(m_mutex);
    // Set under the lock that clears the queue, so no later Push can add to it. A repeated call
    // finds nothing to refund.
    m_abandoned = true;
    for (const PcmBlock& block : m_blocks) dropped += block.size();
    m_blocks.clear();
  }
  m_changed.notify_all();
  if (dropped > 0) m_budget.Release(dropped);
}

ReadEnd TrackPipe::Ended() const {
  std::lock_guard lock(m_mutex);
  return m_end;
}

QString TrackPipe::Reason() const {
  std::lock_guard lock(m_mutex);
  return m_reason;
}

std::optional<TrackMessage> TrackPipe::Message() const {
  std::lock_guard lock(m_mutex);
  return m_message;
}

uint64_t TrackPipe::BytesPushed() const {
  std::lock_guard lock(m_mutex);
  return m_pushed;
}

}  // namespace qm::ripping
