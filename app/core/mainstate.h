// The main window's working state, shared by every subsystem of the window.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "bass.h"

namespace qm {

namespace skin {
class SkinEngine;
}

// The 44-byte RIFF/WAVE header, fields in file order.
struct WaveHeaderRecord {
  char riff[4] = {'R', 'I', 'F', 'F'};
  uint32_t riffSize = 0;
  char wave[4] = {'W', 'A', 'V', 'E'};
  char fmt[4] = {'f', 'm', 't', ' '};
  uint32_t fmtSize = 16;
  uint16_t formatTag = 1;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  char data[4] = {'d', 'a', 't', 'a'};
  uint32_t dataSize = 0;
};
static_assert(sizeof(WaveHeaderRecord) == 44, "the WAVE header is 44 bytes");

// Flags are plain bools here; the design's 16-bit -1/0 flags carry no other meaning.
struct MainState {
  std::unique_ptr<skin::SkinEngine> SkinEngine;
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

  MainState();
  ~MainState();
};

// True from the moment the ripping dialog loads until its completion message is closed.
extern bool RippingActive;
// The ripping dialog's progress bar while the dialog exists; the position poller moves it.
extern QPointer<QProgressBar> RipProgressBar;

}  // namespace qm
