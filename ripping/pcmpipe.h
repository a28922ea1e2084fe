// PCM on its way from the one thread that reads a drive to the threads that encode: a byte bound
// shared by every track, and one queue of blocks per track.
#pragma once

#include <QString>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "trackmessage.h"

namespace qm::ripping {

using PcmBlock = std::vector<uint8_t>;

// The bytes read but not yet encoded, for every track together. The reader takes bytes before
// it queues a block and waits while the bound is reached; an encoder gives them back as it takes
// blocks. Thread-safe.
class PcmBudget {
 public:
  explicit PcmBudget(size_t limitBytes) : m_limit(limitBytes) {}

  // Takes `bytes`; waits while that would pass the bound (and then until an eighth of it is free).
  // A block is always let through when nothing is held, so even a block larger than the bound
  // moves. False once cancelled.
  bool Acquire(size_t bytes);
  void Release(size_t bytes);
  // Wakes a waiting reader for good: every Acquire from now on fails.
  void Cancel();

  size_t Limit() const { return m_limit; }
  size_t Held() const;
  size_t Peak() const;  // the most ever held at once
  int Waits() const;    // how often the reader had to wait

 private:
  bool ReaderMayGoOn() const;  // with m_mutex held

  const size_t m_limit;
  mutable std::mutex m_mutex;
  std::condition_variable m_freed;
  size_t m_held = 0;
  size_t m_wanted = 0;  // what the waiting reader asks for
  bool m_readerWaits = false;
  size_t m_peak = 0;
  int m_waits = 0;
  bool m_cancelled = false;
};

// Blocks the encoders are done with, for the reader to fill again: a fresh block of this size
// costs the kernel's page faults and zeroing, every time. At most as many are kept as the budget
// let exist at once. Thread-safe.
class BlockPool {
 public:
  // A used block at its last size, or an empty one.
  PcmBlock Take();
  void Give(PcmBlock block);

 private:
  std::mutex m_mutex;
  std::vector<PcmBlock> m_blocks;
};

// How the reader left a track.
enum class ReadEnd {
  Open,      // still reading
  Complete,  // every byte of the track was queued
  Stopped,   // a stop cut the reading short
  Failed,    // the track could not be opened or read; reason says why
};

// The blocks of one track, pushed by the reader and popped by the track's encoder. Thread-safe.
class TrackPipe {
 public:
  explicit TrackPipe(PcmBudget& budget) : m_budget(budget) {}
  ~TrackPipe();
  TrackPipe(const TrackPipe&) = delete;
  TrackPipe& operator=(const TrackPipe&) = delete;

  // Reader side. Push waits for room in the budget; false when the budget was cancelled. A block
  // pushed after the encoder abandoned the track is dropped at once.
  bool Push(PcmBlock block);
  // A failed track keeps the reason, and the box its format shows for the failure.
  void End(ReadEnd end, const QString& reason = {}, std::optional<TrackMessage> message = {});

  // Encoder side. The next block, waiting for it; nothing once the reader has ended the track
  // and every block was taken, or once the track was abandoned.
  std::optional<PcmBlock> Pop();
  // Waits until the reader has either queued a block or ended the track.
  void WaitForData();
  // The encoder stops taking blocks: what is queued is dropped and its bytes given back.
  void Abandon();

  ReadEnd Ended() const;
  QString Reason() const;
  std::optional<TrackMessage> Message() const;
  uint64_t BytesPushed() const;

 private:
  PcmBudget& m_budget;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<PcmBlock> m_blocks;
  ReadEnd m_end = ReadEnd::Open;
  QString m_reason;
  std::optional<TrackMessage> m_message;
  uint64_t m_pushed = 0;
  bool m_abandoned = false;
};

}  // namespace qm::ripping
