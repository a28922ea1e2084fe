// Scoped ownership of the engine resources an extraction holds: the drive's door lock, the
// decode stream, the disabled window and the transfer buffer.
#pragma once

#include "bass.h"
#include "ripcontext.h"

namespace qm::ripping {

// Locks the drive's door for the life of the object.
class DoorLock {
 public:
  explicit DoorLock(DWORD drive) : m_drive(drive) { BASS_CD_Door(m_drive, BASS_CD_DOOR_LOCK); }
  ~DoorLock() { BASS_CD_Door(m_drive, BASS_CD_DOOR_UNLOCK); }
  DoorLock(const DoorLock&) = delete;
  DoorLock& operator=(const DoorLock&) = delete;

 private:
  DWORD m_drive;
};

// Stops and frees a stream when it goes; the handle stays in CurrentChannel for the poller.
class StreamOwner {
 public:
  explicit StreamOwner(HSTREAM stream) : m_stream(stream) {}
  ~StreamOwner() { Free(); }
  StreamOwner(const StreamOwner&) = delete;
  StreamOwner& operator=(const StreamOwner&) = delete;
  HSTREAM get() const { return m_stream; }
  void Free() {
    if (!m_stream) return;
    BASS_ChannelStop(m_stream);
    BASS_StreamFree(m_stream);
    m_stream = 0;
  }

 private:
  HSTREAM m_stream;
};

// Disables the main window until the object goes.
class WindowDisabled {
 public:
  explicit WindowDisabled(RipContext& ctx) : m_ctx(ctx) { m_ctx.SetWindowEnabled(false); }
  ~WindowDisabled() { m_ctx.SetWindowEnabled(true); }
  WindowDisabled(const WindowDisabled&) = delete;
  WindowDisabled& operator=(const WindowDisabled&) = delete;

 private:
  RipContext& m_ctx;
};

// Gives the state's transfer buffer `bytes` bytes, and releases it when the object goes.
class TransferBufferLease {
 public:
  TransferBufferLease(MainState& state, int bytes) : m_state(state) {
    m_state.TransferBuffer.resize(bytes);
  }
  ~TransferBufferLease() { m_state.TransferBuffer = QByteArray(); }
  TransferBufferLease(const TransferBufferLease&) = delete;
  TransferBufferLease& operator=(const TransferBufferLease&) = delete;
  char* data() { return m_state.TransferBuffer.data(); }

 private:
  MainState& m_state;
};

// The engine's "failed" value of a byte count.
constexpr DWORD kReadFailed = static_cast<DWORD>(-1);

}  // namespace qm::ripping
