/*
 * Runs a wrapped encoder on its own thread behind a bounded queue. Write copies the caller's bytes
 * into a block and queues it; Run takes the blocks in order through TakeBlock, encodes them
 * outside the lock and hands the emptied buffers back for reuse. Finish joins the thread before it
 * completes the wrapped encoder, so the two threads do not use that encoder at once.
 */
#include "backgroundencoder.h"

#include <cstring>

namespace qm::encoders {

BackgroundEncoder::BackgroundEncoder(std::unique_ptr<PcmEncoder> encoder, size_t maxWaitingBytes)
    : m_encoder(std::move(encoder)),
      m_maxWaitingBytes(maxWaitingBytes),
      m_thread([this] { Run(); }) {}

BackgroundEncoder::~BackgroundEncoder() {
  Stop(true);
}

void BackgroundEncoder::Stop(bool dropWaiting) {
  {
    std::lock_guard lock(m_mutex);
    m_closing = true;
    m_dropping = m_dropping || dropWaiting;
  }
  m_blocks.notify_all();
  // After Finish the thread is already joined, so the destructor's own Stop does nothing more
  // here.
  if (m_thread.joinable()) m_thread.join();
}

// One block larger than the bound still goes through, alone.
bool BackgroundEncoder::HasRoomFor(size_t bytes) const {
  return m_waitingBytes == 0 || m_waitingBytes + bytes <= m_maxWaitingBytes;
}

bool BackgroundEncoder::Write(const void* pcm, size_t bytes, QString* error) {
  std::unique_lock lock(m_mutex);
  if (!m_failed && !HasRoomFor(bytes)) {
    m_writerWaits = true;
    // With the default bound of 1048576 bytes, a writer that had to stop goes on once at most
    // 524288 are left and its block fits. A block above the bound fits only when nothing is left.
    m_room.wait(lock, [&] {
      return m_failed || (m_waitingBytes <= m_maxWaitingBytes / 2 && HasRoomFor(bytes));
    });
    m_writerWaits = false;
  }
  if (m_failed) {
    *error = m_error;
    return false;
  }
  std::vector<uint8_t> block;
  if (!m_spare.empty()) {
    block = std::move(m_spare.back());
    m_spare.pop_back();
  }
  block.resize(bytes);
  if (bytes > 0) std::memcpy(block.data(), pcm, bytes);
  m_waiting.push_back(std::move(block));
  m_waitingBytes += bytes;
  const bool wake = m_encoderWaits;
  lock.unlock();
  if (wake) m_blocks.notify_one();
  return true;
}

bool BackgroundEncoder::TakeBlock(std::vector<uint8_t>* block) {
  std::unique_lock lock(m_mutex);
  m_encoderWaits = true;
  m_blocks.wait(lock, [&] { return m_dropping || m_closing || !m_waiting.empty(); });
  m_encoderWaits = false;
  if (m_dropping || m_waiting.empty()) return false;
  *block = std::move(m_waiting.front());
  m_waiting.pop_front();
  return true;
}

void BackgroundEncoder::Run() {
  std::vector<uint8_t> block;
  while (TakeBlock(&block)) {
    QString error;
    const bool ok = m_encoder->Write(block.data(), block.size(), &error);
    bool wake = false;
    {
      std::lock_guard lock(m_mutex);
      // Bytes count as waiting until they are encoded, so the bound covers the block in work too.
      m_waitingBytes -= block.size();
      block.clear();
      m_spare.push_back(std::move(block));
      if (!ok) {
        m_failed = true;
        m_error = error;
        m_waiting.clear();
        m_waitingBytes = 0;
      }
      wake = m_writerWaits && (m_failed || m_waitingBytes <= m_maxWaitingBytes / 2);
    }
    if (wake) m_room.notify_one();
    if (!ok) return;
  }
}

bool BackgroundEncoder::Finish(QString* error) {
  Stop(false);
  if (m_failed) {
    *error = m_error;
    return false;
  }
  return m_encoder->Finish(error);
}

}  // namespace qm::encoders
