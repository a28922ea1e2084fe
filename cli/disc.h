// What the command line reads of the disc in a drive: artist, album and the audio tracks.
#pragma once

#include <QString>
#include <vector>

#include "bass.h"
#include "discmetadata.h"

namespace qm::cli {

struct DiscTrack {
  int32_t index = 0;  // engine track index; its number is index + 1
  int64_t bytes = 0;
  QString title;  // from CD-TEXT, when the disc has it
  QString performer;
  QString titleSource;  // where the title came from, when an online lookup filled it in
  uint8_t control = 0;  // the TOC's control bits (BASS_CD_TOC_CON_...)
};

struct DiscInfo {
  QString artist;  // as the track list shows it: "Unknown Artist" without CD-TEXT
  QString album;
  std::vector<DiscTrack> tracks;    // tracks with a positive length, in order
  uint32_t hiddenSectors = 0;       // audio hidden before track 1 (BASS_CD_TRACK_HIDDEN), or 0
  bool hasCdText = false;           // artist and album came from the disc's CD-TEXT
  metadata::DiscMetadata metadata;  // the CD-TEXT merged with the looked-up release
};

// False with a reason when the disc cannot be read; a refused image's reason names it and says
// what is wrong with it.
bool ReadDisc(DWORD drive, DiscInfo* info, QString* error);

// The exit status after ReadDisc failed: 2 for an image the engine refused (bad input), 1 for a
// drive whose disc cannot be read now.
int DiscFailureStatus(DWORD drive);

}  // namespace qm::cli
