// Reading a CUE sheet: its tracks, the data file each lives in, and its CD-TEXT.
#pragma once

#include <string>
#include <vector>

#include "pcmfile.h"

namespace qm::engine {

struct CueTrack {
  std::string fileName;  // as the sheet writes it
  PcmFileKind fileKind = PcmFileKind::RawLittleEndian;
  long index1 = 0;  // INDEX 01 in sectors from the start of its file
  bool audio = true;
  uint8_t control = 0;  // the FLAGS line's PRE, DCP and 4CH bits (BASS_CD_TOC_CON_...)
  std::string isrc;     // checked; "" when the track has none or a malformed one
  // The file its INDEX 00 is in: this track's file or one before it; "" without an INDEX 00.
  std::string index0File;
  PcmFileKind index0FileKind = PcmFileKind::RawLittleEndian;
  long index0 = -1;  // INDEX 00 in sectors from the start of index0File
};

struct CueSheet {
  std::vector<CueTrack> tracks;
  std::string cdText;   // the CD-TEXT block, "" when the sheet has none
  std::string catalog;  // the CATALOG number, "" when the sheet has none (or all zeros)
};

// Parses the sheet's text (UTF-8 or Latin-1). False with a reason when the sheet is refused:
// libcue rejects it, it has more than 99 tracks, a time or CATALOG is malformed, a track has no
// file or no INDEX 01, or the INDEX 01 times of one file do not go forwards.
bool ParseCueSheet(const std::string& text, CueSheet* sheet, std::string* why);

}  // namespace qm::engine
