// The identifiers of a disc computed from its table of contents: the two AccurateRip ids, the
// CDDB (freedb) id, and where the disc's file lies in the AccurateRip database.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qm::verify {

struct TocTrack {
  int number = 0;    // 1-based track number
  uint32_t lba = 0;  // start, sector 0 being the first after the 2-second lead-in
  bool data = false;
  uint8_t control = 0;  // the TOC's control bits (BASS_CD_TOC_CON_...), the data bit included
};

// The cue sheet's FLAGS words for a track's control bits ("PRE", "DCP", "4CH"), in that order;
// empty when none is set.
QStringList CueFlags(uint8_t control);

struct DiscToc {
  std::vector<TocTrack> tracks;  // disc order
  uint32_t leadOut = 0;          // LBA of the lead-out

  // Sectors of track `index` (0-based): to the next track, or to the lead-out. An audio track
  // followed by a data track of a later session ends 11400 sectors before it.
  uint32_t TrackSectors(size_t index) const;
  int AudioTrackCount() const;
  // The audio track that comes first on the disc, or 0.
  int FirstAudioNumber() const;
  // The audio track that comes last on the disc, or 0.
  int LastAudioNumber() const;
};

struct DiscIds {
  int audioTracks = 0;
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  uint32_t cddb = 0;

  // "010-00164419-00b9f6e2-9e11600b"
  QString ArDiscId() const;
  // "dBAR-010-00164419-00b9f6e2-9e11600b.bin"
  QString ArFileName() const;
  // "9/1/4/dBAR-...bin": the last three hex digits of id1, last first.
  QString ArPath() const;
  // "9e11600b"
  QString CddbText() const;
};

// Audio tracks only go into the AccurateRip ids, counted 1, 2... in disc order, with the disc's
// real lead-out; the CDDB id counts every track, data tracks too.
DiscIds ComputeDiscIds(const DiscToc& toc);

// Reads the table of contents of an engine drive; false when the drive gives none.
bool ReadDiscToc(uint32_t drive, DiscToc* toc);

}  // namespace qm::verify
