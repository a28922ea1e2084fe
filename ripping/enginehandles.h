// Scoped ownership of the engine resources a rip holds: the drive's door lock.
#pragma once

#include "bass.h"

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

// The engine's "failed" value of a byte count.
constexpr DWORD kReadFailed = static_cast<DWORD>(-1);

}  // namespace qm::ripping
