// A drive held for a job: its reader stays open from track to track (one warm cache), and
// other programs cannot eject the disc meanwhile.
#pragma once

#include "bass.h"

namespace qm::ripping {

class DriveHold {
 public:
  explicit DriveHold(DWORD drive) : m_drive(drive), m_held(BASS_CD_HoldDrive(drive, TRUE)) {}
  ~DriveHold() {
    if (m_held) BASS_CD_HoldDrive(m_drive, FALSE);
  }
  DriveHold(const DriveHold&) = delete;
  DriveHold& operator=(const DriveHold&) = delete;

 private:
  DWORD m_drive;
  bool m_held;
};

// A drive of the machine (or the simulated one), not a disc image.
bool IsPhysicalDrive(DWORD drive);

}  // namespace qm::ripping
