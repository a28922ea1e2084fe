// The rip log beside a rip that `quillmere-rip repair` corrected, brought up to date so that it
// no longer describes the damaged files: each repaired track's checksums become its new file's,
// its AccurateRip result is the repaired file's (or says the read it judged was replaced), and the
// CUETools database's section gives the repaired disc's CRC and result with the lines of what was
// corrected. The log's own checksum is made again; a log whose checksum did not hold is left alone.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "ardatabase.h"
#include "discids.h"
#include "trackchecksums.h"

namespace qm::cli {

struct RepairedTrackSums {
  int number = 0;
  verify::ChecksumValues sums;
  // AccurateRip's result on the repaired file; nullopt when it was not asked.
  std::optional<verify::ArTrackResult> accurateRip;
};

struct RepairedDisc {
  std::vector<RepairedTrackSums> tracks;
  uint32_t crc = 0;              // the repaired disc's CTDB CRC
  QString result;                // "CTDB: accurately ripped (confidence 4)"
  bool databaseHoldsIt = false;  // the database's entries hold the repaired disc's CRC
  QStringList repairLines;       // "Track 2: 12 samples corrected (...)"
};

// The rip log's text updated for the repair; false with the reason when it is no log of this
// program or its checksum does not hold.
bool UpdatedRipLog(const QByteArray& log, const RepairedDisc& disc, QString* text, QString* error);

// The disc ids the log names ("AccurateRip disc id:"); nullopt when it names none.
std::optional<verify::DiscIds> LoggedDiscIds(const QByteArray& log);

// Updates the log `log`, read from `path`, in place (a temporary file renamed over it); false
// with the reason.
bool UpdateRipLogFile(const QString& path, const QByteArray& log, const RepairedDisc& disc,
                      QString* error);

}  // namespace qm::cli
