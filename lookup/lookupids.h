// A disc's table of contents and the ids the online databases know it by.
#pragma once

#include <QString>
#include <QVector>
#include <optional>

#include "bass.h"

namespace qm::lookup {

// Sectors between the start of the disc and LBA 0: the ids count offsets from the disc's start.
constexpr int kLeadInSectors = 150;
// The gap an enhanced CD leaves between its audio session's lead-out and its data track.
constexpr int kSessionGapSectors = 11400;

struct TocTrack {
  int number = 0;  // 1..99
  int lba = 0;     // first sector, LBA 0 being the first after the lead-in
  bool data = false;
};

struct DiscToc {
  QVector<TocTrack> tracks;  // in disc order
  int leadOutLba = 0;
};

struct DiscIds {
  QString musicBrainz;  // 28 characters of base64 with ".", "_" and "-"
  // The disc's CDDB id (8 lowercase hex digits): every track, data tracks too, and the disc's
  // real lead-out, as the GnuDB entries of enhanced CDs are filed and as the rip log names it.
  QString cddb;
  QVector<int> cddbOffsets;  // every track's start, lead-in included, for the GnuDB query
  int cddbSeconds = 0;       // the real lead-out in seconds, lead-in included
  QString submissionUrl;     // where a user adds the disc to MusicBrainz
  // First and last audio track numbers the MusicBrainz id covers (libdiscid's: an enhanced CD's
  // trailing data tracks are left out).
  int first = 0;
  int last = 0;
  QVector<int> offsets;  // each covered track's start, lead-in included
  int leadOut = 0;       // lead-in included
  int TrackCount() const { return last - first + 1; }
  // "first last leadout offset..." joined by `separator`, as the fuzzy lookup takes it.
  QString Toc(QChar separator) const;
};

// Whether the contents make a disc: 1 to 99 tracks numbered one after another, each starting
// after the one before, and the lead-out after the last; false with the reason.
bool CheckToc(const DiscToc& toc, QString* error);

// Where the audio ending with the audio track at `lastAudio` (an index into `toc.tracks`) stops:
// the lead-out, or, when data tracks follow (an enhanced CD), one session gap before the first.
int AudioLeadOut(const DiscToc& toc, int lastAudio);

// The table of contents the engine reads for a drive, or nullopt with the reason.
std::optional<DiscToc> ReadToc(DWORD drive, QString* error);

// The ids of a table of contents. The MusicBrainz id leaves an enhanced CD's trailing data tracks
// out, as MusicBrainz does; the CDDB id counts them. nullopt with the reason when the contents
// make no disc.
std::optional<DiscIds> ComputeDiscIds(const DiscToc& toc, QString* error);

// ReadToc then ComputeDiscIds.
std::optional<DiscIds> ReadDiscIds(DWORD drive, QString* error);

}  // namespace qm::lookup
