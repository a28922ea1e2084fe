// An encoder on a thread of its own: the thread that reads the disc (and sums its checksums)
// goes on reading while the blocks before are encoded. The bytes reach the encoder in the order
// they were written; at most a bounded amount waits, and a writer ahead of that waits until half
// of it is encoded (waking it for every block would cost more than a small encoder's work).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "pcmencoder.h"

namespace qm::encoders {

class BackgroundEncoder : public PcmEncoder {
 public:
  explicit BackgroundEncoder(std::unique_ptr<PcmEncoder> encoder,
                             size_t maxWaitingBytes = size_t{1} << 20);
  // Without Finish, what still waits is dropped and the encoder is let go unfinished.
  ~BackgroundEncoder() override;
  BackgroundEncoder(const BackgroundEncoder&) = delete;
  BackgroundEncoder& operator=(const BackgroundEncoder&) = delete;

  // False with the encoder's error once it has failed on any earlier bytes.
  bool Write(const void* pcm, size_t bytes, QString* error) override;
  // Encodes everything written, then completes the file.
  bool Finish(QString* error) override;

 private:
  void Run();
  bool TakeBlock(std::vector<uint8_t>* block);
  void Stop(bool dropWaiting);
  bool HasRoomFor(size_t bytes) const;

  std::unique_ptr<PcmEncoder> m_encoder;
  const size_t m_maxWaitingBytes;

  std::mutex m_mutex;                // the fields below
  std::condition_variable m_room;    // the writer waits on it
  std::condition_variable m_blocks;  // the encoder thread waits on it
  bool m_writerWaits = false;
  bool m_encoderWaits = false;
  std::deque<std::vector<uint8_t>> m_waiting;
  std::vector<std::vector<uint8_t>> m_spare;  // emptied blocks, kept for their capacity
  size_t m_waitingBytes = 0;
  bool m_closing = false;  // no more bytes come; encode what waits, then end
  bool m_dropping = false;
  bool m_failed = false;
  QString m_error;

  std::thread m_thread;  // last: it starts once everything above exists
};

}  // namespace qm::encoders
