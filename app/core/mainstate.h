// The working state shared by the subsystems: the window's, or the command-line ripper's.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "bass.h"
#include "waveheader.h"

namespace qm {

// Flags are plain bools.
struct MainState {
  DWORD CurrentChannel = 0;
  int32_t LastDriveIndex = -1;
  int32_t CurrentDrive = 0;
  bool SeekDragging = false;
  std::array<QString, 8> WmaTagNames;
  int16_t WaveChannels = 0;
  QByteArray TransferBuffer;
  WaveHeaderRecord WaveHeader;
  BASS_CHANNELINFO ChannelInfo{};
  bool StopRequested = false;
};

// True from the moment the ripping dialog loads until its completion message is closed.
extern bool RippingActive;

}  // namespace qm
