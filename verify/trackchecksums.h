// The checksums of one ripped track, summed while its PCM is read: a CRC32 of the bytes, the two
// AccurateRip track checksums, the checksum of the track's sector 450 (used to find a drive's
// offset) and the peak level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "discids.h"
#include "shiftedsums.h"

namespace qm::verify {

constexpr uint32_t kSamplesPerSector = 588;  // stereo samples of one 2352-byte sector
// The first track leaves out its first five sectors, the last track its last five: drives
// cannot reach that far past the lead-in and lead-out with every offset.
constexpr uint32_t kEdgeSkipSamples = 5 * kSamplesPerSector;
constexpr uint32_t kOffsetSector = 450;
// Pressings of one disc differ by a whole shift of their samples; the database's entries of
// another pressing are found within this many samples either way (five sectors less one).
constexpr int kMaxPressingOffset = 2939;

struct ChecksumValues {
  uint32_t crc32 = 0;
  uint32_t arV1 = 0;
  uint32_t arV2 = 0;
  uint32_t frame450 = 0;  // 0 when the track is shorter than 451 sectors
  uint64_t samples = 0;   // stereo samples seen
  uint16_t peak = 0;      // highest absolute sample value, 0..32768
  // The sector-450 checksum of the 588 samples shifted by o, at index o + kMaxPressingOffset for
  // every o within +-kMaxPressingOffset; empty when the track ends before the last of them.
  std::vector<uint32_t> frame450ByOffset;
  // The whole track's checksums at the shifts where its sector 450 matched another pressing's,
  // when the rip read the neighbouring tracks' samples those shifts take; summed apart
  // (ShiftedTrackSums), never by TrackChecksums.
  std::vector<ShiftedSum> shifted;
};

// Fed with 16-bit little-endian stereo PCM in pieces of any size, as it is read.
class TrackChecksums {
 public:
  // totalSamples is the track's length in stereo samples; the last track's skip is counted back
  // from it.
  TrackChecksums(uint64_t totalSamples, bool firstTrack, bool lastTrack);

  void Add(const void* pcm, size_t bytes);
  ChecksumValues Values() const;

 private:
  void AddSamples(const uint8_t* p, size_t count);

  // The samples around sector 450 that any shift of it within the search covers, kept as they
  // are read (6466 samples): the search runs on them once the track has been read.
  std::vector<uint32_t> m_window;
  uint64_t m_from;  // first position (1-based) summed
  uint64_t m_to;    // last position summed
  uint32_t m_hi = 0;
  uint8_t m_carry[4] = {};
  size_t m_carryBytes = 0;
  ChecksumValues m_values;
};

// The checksums of disc track `number`, `totalSamples` long. The skips fall on the first and the
// last *audio* track: a data track before the audio (mixed mode) or after it in a second session
// (enhanced CD) is never read, and the rips the database holds skipped the audio's own ends.
// Without a table of contents track 1 is taken as the first and every track as the last.
TrackChecksums SumsForTrack(const DiscToc& toc, int number, uint64_t totalSamples);

// CRC-32 (the polynomial of zip and PNG) of a block; pass the previous result to continue.
uint32_t Crc32(const void* data, size_t bytes, uint32_t previous = 0);

}  // namespace qm::verify
