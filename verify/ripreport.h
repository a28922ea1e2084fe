// What a finished rip proves, track by track: the record the rip log, the cue sheet, the command
// line's report and the track list are written from.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "ardatabase.h"
#include "discids.h"
#include "discmetadata.h"
#include "trackchecksums.h"

namespace qm::verify {

inline constexpr char kRipLogName[] = "Quillmere rip.log";
inline constexpr char kCueSheetName[] = "Quillmere rip.cue";
inline constexpr char kAllAccurate[] = "All tracks accurately ripped";
inline constexpr char kConfirmedByCtdb[] = "confirmed by CTDB";

struct RippedTrack {
  int number = 0;              // 1-based disc track number; 0: the audio hidden before track 1
  QString file;                // the file's name, relative to the rip's folder
  uint32_t sectors = 0;        // the track's length on the disc
  uint32_t pregapSectors = 0;  // INDEX 00 to INDEX 01, at the end of the previous track's file
  uint8_t control = 0;         // the track's TOC control bits (BASS_CD_TOC_CON_...)
  bool deemphasised = false;   // a pre-emphasised track's file went through the de-emphasis filter
  ChecksumValues sums;
  ArTrackResult accurateRip;
  int suspicious = 0;   // positions the drive's error correction repaired or skipped
  bool written = true;  // false: the file is missing, damaged or cut short
  QString problem;      // why it was not written completely
  // The CRC32 of a first (test) read when the track was read twice; sums.crc32 is the copy's.
  std::optional<uint32_t> testCrc32;
  int reads = 1;                       // whole reads of the track
  bool readsAgreed = true;             // test and copy: two of the reads gave the same bytes
  std::vector<int> suspiciousSectors;  // from the track's start: what nothing vouched for
  QString reRipped;  // when the track was ripped again into an older rip's folder: the date
  // AccurateRip did not confirm the track (not accurate, not in its database) but the CUETools
  // database's check of the whole disc holds its samples exactly.
  bool ctdbConfirmed = false;
};

struct RipReport {
  QString program;  // "Quillmere 1.0.0.0"
  QDateTime date;
  QString drive;               // description and device, or the image's path
  int readOffset = 0;          // samples
  QString readMode;            // "secure (paranoia)", "disc image"
  QString readSpeed;           // "8x"; empty when the drive does not say
  std::optional<int> retries;  // the re-reads of a track the read mode allows, when it has them
  QString encoder;             // "flac 1.4.2 (level 5)", "WAVE (no encoder)"; empty: not known
  QString musicBrainzId;       // the disc's MusicBrainz id; empty when not known
  DiscToc toc;                 // the disc's table of contents (haveIds)
  qm::metadata::DiscMetadata disc;
  bool haveIds = false;
  DiscIds ids;
  QString database;  // what the database said for the disc
  std::vector<RippedTrack> tracks;
  QStringList notes;  // what the reader should know of how the job was set up, one line each
  QString ctdb;       // the CUETools database's section of the log; empty when not checked
};

// A track written with positions nothing vouched for (or reads that never agreed) that
// AccurateRip does not confirm: it is kept, but may not be what the disc holds.
bool Suspicious(const RippedTrack& track);
// "suspicious" for such a track, else the AccurateRip result (ArStatusShort, ArStatusText).
QString TrackResultShort(const RippedTrack& track);
QString TrackResultText(const RippedTrack& track);
// The suspicious positions as times in the track, "m:ss.ff".
QStringList SuspiciousTimes(const RippedTrack& track);

// "All tracks accurately ripped", or the tracks that were not and why.
QString RipSummary(const RipReport& report);
// The rip log, UTF-8 text with '\n' line ends; its last line is the log's checksum.
QString RipLogText(const RipReport& report);
// A cue sheet for the ripped files: one FILE per track, CD-TEXT, catalog, ISRC and pregaps.
QString CueSheetText(const RipReport& report);
// "m:ss.ff" (minutes, seconds, sectors)
QString SectorsText(uint32_t sectors);
QString Hex32(uint32_t value);

}  // namespace qm::verify
