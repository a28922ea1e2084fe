/*
 * Turns a rip report into one JSON object: RipReportJson builds the root and has TrackJson make an
 * entry for each track. Optional keys are left out when they have no value, while "log" stays and
 * is null, so a reader must test for both.
 */
#include "ripreportjson.h"

#include <QJsonArray>

#include "bass.h"

namespace qm::cli {

namespace {

// A written track counts as written whatever its problem text says. For the others the word hangs
// on how that text begins, so a message that no longer starts with "stopped" would turn the result
// into "failed".
QString ResultKey(const verify::RippedTrack& t) {
  if (t.written) return QStringLiteral("written");
  return t.problem.startsWith(QLatin1String("stopped")) ? QStringLiteral("stopped")
                                                        : QStringLiteral("failed");
}

QJsonObject TrackJson(const verify::RippedTrack& t, const metadata::DiscMetadata& disc) {
  QJsonObject accurateRip{{"status", verify::ArStatusKey(t.accurateRip.status)},
                          {"confidence", t.accurateRip.confidence},
                          {"confidence_v1", t.accurateRip.confidenceV1},
                          {"confidence_v2", t.accurateRip.confidenceV2},
                          {"version", t.accurateRip.version},
                          {"pressing_offset", t.accurateRip.pressingOffset}};
  if (!t.accurateRip.reason.isEmpty()) accurateRip.insert("reason", t.accurateRip.reason);
  // The CRC-32 is put in upper case, while the AccurateRip sums stay as Hex32 gives them.
  // Pre-emphasis is one bit of the control flags; the comparison with 0 makes it a JSON true or
  // false instead of a number.
  QJsonObject track{{"number", t.number},
                    {"file", t.file},
                    {"result", ResultKey(t)},
                    {"crc32", verify::Hex32(t.sums.crc32).toUpper()},
                    {"accuraterip_v1", verify::Hex32(t.sums.arV1)},
                    {"accuraterip_v2", verify::Hex32(t.sums.arV2)},
                    {"accuraterip", accurateRip},
                    {"suspicious_positions", t.suspicious},
                    {"confirmed_by_ctdb", t.ctdbConfirmed},
                    {"suspicious", QJsonArray::fromStringList(verify::SuspiciousTimes(t))},
                    {"reads", t.reads},
                    {"pre_emphasis", (t.control & BASS_CD_TOC_CON_PRE) != 0},
                    {"deemphasised", t.deemphasised}};
  // Both keys depend on the test checksum, so without one "reads_agreed" is missing and cannot be
  // mistaken for a disagreement.
  if (t.testCrc32) {
    track.insert("test_crc32", verify::Hex32(*t.testCrc32).toUpper());
    track.insert("reads_agreed", t.readsAgreed);
  }
  if (!t.problem.isEmpty()) track.insert("problem", t.problem);
  // The disc's metadata may have no entry for this track, so the pointer is tested before its ISRC
  // is read.
  if (const metadata::TrackMetadata* onDisc = disc.Track(t.number); onDisc && onDisc->isrc.Known())
    track.insert("isrc", onDisc->isrc.value);
  return track;
}

}  // namespace

QJsonObject RipReportJson(const verify::RipReport& report, const QString& logPath) {
  QJsonArray tracks;
  for (const verify::RippedTrack& t : report.tracks) tracks.append(TrackJson(t, report.disc));
  QJsonObject root{{"tracks", tracks},
                   {"read_offset", report.readOffset},
                   {"database", report.database},
                   {"summary", verify::RipSummary(report)},
                   // null when the log could not be written: only a written file is named
                   {"log", logPath.isEmpty() ? QJsonValue() : QJsonValue(logPath)}};
  // Without ids both keys are left out, so that placeholder values do not pass for real ones.
  if (report.haveIds) {
    root.insert("accuraterip_disc_id", report.ids.ArDiscId());
    root.insert("cddb_id", report.ids.CddbText());
  }
  if (report.disc.catalog.Known()) root.insert("catalog", report.disc.catalog.value);
  return root;
}

}  // namespace qm::cli
