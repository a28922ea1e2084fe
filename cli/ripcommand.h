// quillmere-rip's "rip" command: the ripping job of the window, run on the command line.
#pragma once

#include <QString>
#include <optional>

#include "disclookup.h"
#include "readmode.h"

namespace qm::cli {

struct RipOptions {
  QString drive;
  QString tracks = QStringLiteral("all");
  QString format;                // a -f word of the format table; empty: the saved choice
  std::optional<int> kbps;       // overrides the saved bitrate of the chosen format
  std::optional<int> flacLevel;  // 0-8; empty: the saved level
  QString fileNames;             // the file names' template; empty: the saved one
  std::optional<bool> vbr;       // --vbr / --cbr
  QString folder;                // empty: the saved extraction folder
  bool noTags = false;
  std::optional<int> offset;  // read offset in samples; empty: the drive model's saved one
  bool saveOffset = false;    // keep --offset as the drive model's offset
  std::optional<int> speed;   // read speed asked for (0: the fastest); empty: the drive's own
  bool json = false;          // the report on standard output, the rest on standard error
  int jobs = 1;               // tracks encoded at once; 1 rips one track after another
  int bufferMb = 64;          // PCM read ahead of the encoders, at most
  bool noWait = false;        // another rip into the folder: exit 2 instead of waiting
  bool noInhibit = false;     // let the machine sleep during the rip
  bool keepParity = false;    // the disc's parity kept beside the rip, for a later repair
  bool repair = false;        // a rip the CUETools database says can be repaired is repaired
  ripping::ReadModeOptions reading;  // how a drive (not an image) is read
  bool noDeemphasis = false;         // lossy files of pre-emphasised tracks keep the emphasis
  bool noReplayGain = false;         // no loudness measured, no gains in the tags
  bool noCover = false;              // no front cover fetched, embedded or saved
  LookupRequest lookup;              // the tags and file names take what the lookup finds
};

// Exit status: 0 every track written, 1 a track or the rip log or cue sheet not written or a
// track suspicious (written with positions nothing vouched for), 2 a
// usage error or (--no-wait) the folder in use by another rip, 130 interrupted.
int RunRipCommand(const RipOptions& options);

}  // namespace qm::cli
