// The verdict as the rip's faces show it: quillmere-rip's --json object and the rip log's own
// section, and the lines a repair prints and logs.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

#include "ctdbverify.h"

namespace qm::ctdb {

// {"status": "accurate", "confidence": 3, "entries": 2, "differing_samples": 0}
QJsonObject VerdictJson(const CtdbVerdict& verdict);

// "CTDB\n  TOC id:  ...\n  CRC:  ...\n  Result:  CTDB: accurately ripped (confidence 3)\n", with
// the pressing offset when it is not 0. `crc` may be empty when the audio was not read whole.
QString LogSection(const QString& tocId, std::optional<uint32_t> crc, const CtdbVerdict& verdict);

// Where each track starts in the disc's audio, in stereo samples, and how long it is.
struct TrackSpan {
  int number = 0;
  uint64_t firstSample = 0;
  uint64_t samples = 0;
};

// "Track 3: 12 samples corrected (1:02.10 to 1:02.11)" for each track the plan changes, the
// positions in the track as minutes:seconds.sectors.
QStringList RepairLines(const RepairPlan& plan, const QVector<TrackSpan>& tracks);

}  // namespace qm::ctdb
