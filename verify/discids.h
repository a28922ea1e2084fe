// The identifiers of a disc computed from its table of contents: the two AccurateRip ids, the
// CDDB (freedb) id, and where the disc's file lies in the AccurateRip database.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace qm::verify {

struct TocTrack {
  int number = 0;    // 1-based track number
  uint32_t lba = 0;  // start, sector 0 being the first after the 2-second lead-in
  bool data = false;
};

struct DiscToc {
  std::vector<TocTrack> tracks;  // disc order
  uint32_t leadOut = 0;          // LBA of the lead-out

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
