// The disc files of the AccurateRip database and the comparison of a rip with them. A file holds
// one or more entries (pressings, and the v1 and v2 checksums of each), each a 13-byte header
// (track count, id1, id2, CDDB id, little-endian) and 9 bytes per track (confidence, track
// checksum, sector-450 checksum).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "discids.h"
#include "trackchecksums.h"

namespace qm::verify {

struct ArTrackEntry {
  uint8_t confidence = 0;
  uint32_t checksum = 0;  // v1 or v2: the file does not say which
  uint32_t frame450 = 0;
};

struct ArEntry {
  uint8_t trackCount = 0;
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  uint32_t cddb = 0;
  std::vector<ArTrackEntry> tracks;
};

struct ArParseResult {
  bool ok = false;
  QString error;  // why the file was rejected
  std::vector<ArEntry> entries;
};

// Reads every entry of a disc file of exactly `size` bytes. An empty, truncated or malformed
// file is rejected as a whole; nothing past `size` is read.
ArParseResult ParseArDatabase(const uint8_t* data, size_t size);

enum class ArStatus {
  Accurate,       // a database checksum equals the rip's
  NotAccurate,    // the disc is known, this track's checksums are not among its entries
  NotInDatabase,  // no file for the disc, or no entry with a confidence for this track
  NotVerified,    // the database could not be asked or answered nonsense
};

struct ArTrackResult {
  ArStatus status = ArStatus::NotVerified;
  // Accurate: the larger of the two versions' confidences (a v1 and a v2 entry count the same
  // rips twice, so they are never added up); otherwise the best confidence in the database.
  int confidence = 0;
  int confidenceV1 = 0;  // summed over the entries whose checksum equals the track's v1 sum
  int confidenceV2 = 0;  // the same for v2
  // Accurate: the version of `confidence` (2 on a tie); 0 when matched by another pressing on
  // its sector-450 checksum alone, which does not say which version its entries are.
  int version = 0;
  // Accurate: 0 when matched as read; otherwise the shift in samples of the pressing whose
  // entries matched (its samples appear that much later in this rip when positive).
  int pressingOffset = 0;
  QString reason;  // NotVerified: why; NotInDatabase: why, when the disc is known
};

// Compares one track (1-based disc number, which is also its slot in an entry) with the entries:
// its whole-track checksums first, then, when none matches, its sector 450 at every shift within
// kMaxPressingOffset against the entries' sector-450 checksums.
ArTrackResult MatchTrack(const std::vector<ArEntry>& entries, int number,
                         const ChecksumValues& values);

// The entries that belong to the disc; false with an error text when one does not.
bool EntriesMatchDisc(const std::vector<ArEntry>& entries, const DiscIds& ids, QString* error);

// Short words for a result: "✓ 12", "✗", "not in database", "not verified".
QString ArStatusShort(const ArTrackResult& result);
// Words for logs and the command line: "accurately ripped (confidence 12, v2)", "accurately
// ripped (confidence 12, v1; v2 confidence 8)", "accurately ripped (confidence 9, v2; pressing
// offset +30)", "accurately ripped (confidence 9; pressing offset +30)" (the sector alone)...
QString ArStatusText(const ArTrackResult& result);
// "accurate", "not_accurate", "not_in_database", "not_verified"
QString ArStatusKey(ArStatus status);

}  // namespace qm::verify
