// The working state shared by the subsystems: the window's, or the command-line ripper's.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "bass.h"
#include "discmetadata.h"
#include "waveheader.h"

namespace qm {

// Flags are plain bools.
struct MainState {
  DWORD CurrentChannel = 0;
  int32_t LastDriveIndex = -1;
  int32_t CurrentDrive = 0;
  bool SeekDragging = false;
  std::array<QString, 8> WmaTagNames;
  bool StopRequested = false;
  // What the window knows of the listed disc: its CD-TEXT and what the online lookup found. The
  // tags and file names of a rip take it.
  metadata::DiscMetadata ListedDisc;
};

}  // namespace qm
