/*
 * Brings the text of a rip log up to date after a repair. The log is split into lines, and each
 * block, a title followed by lines indented by two blanks, is found by its title and edited in
 * place: first the resummed tracks, then the CTDB block. The summary line comes last, because it
 * is worked out by parsing the edited lines again. A new checksum then closes the text, and the
 * file is written only once the whole text is ready.
 */
#include "repairlog.h"

#include <QFile>

#include "logchecksum.h"
#include "outputfile.h"
#include "riplogreader.h"
#include "ripreport.h"

namespace qm::cli {

namespace {

// Pads the label to 16 characters, so that values line up: "CRC32:" gets ten blanks of padding and
// then the separating one.
QString LogLine(const QString& label, const QString& value) {
  return QStringLiteral("  %1 %2").arg(label, -16).arg(value);
}

// Replaces the value of the line labelled `label` among lines [from, to); false when none is.
bool SetValue(QStringList& lines, qsizetype from, qsizetype to, const QString& label,
              const QString& value) {
  const QString head = QStringLiteral("  ") + label + QLatin1Char(' ');
  for (qsizetype i = from; i < to; ++i)
    if (lines[i].startsWith(head)) {
      lines[i] = LogLine(label, value);
      return true;
    }
  return false;
}

// Takes out the first match only and shortens the caller's `to` with it, so that the range still
// ends where the block does.
void RemoveLine(QStringList& lines, qsizetype from, qsizetype* to, const QString& label) {
  const QString head = QStringLiteral("  ") + label + QLatin1Char(' ');
  for (qsizetype i = from; i < *to; ++i)
    if (lines[i].startsWith(head)) {
      lines.removeAt(i);
      --*to;
      return;
    }
}

// The lines [from, to) of the block headed `title` ("Track 02", "CTDB"); false when there is none.
bool FindBlock(const QStringList& lines, const QString& title, qsizetype* from, qsizetype* to) {
  // The whole line must equal the title, so an indented "CTDB:" line inside a track's block is not
  // taken for the CTDB block.
  const qsizetype at = lines.indexOf(title);
  if (at < 0) return false;
  *from = at + 1;
  *to = *from;
  while (*to < lines.size() && lines[*to].startsWith(QStringLiteral("  "))) ++*to;
  return true;
}

void UpdateTrack(QStringList& lines, const RepairedTrackSums& track, bool confirmedByCtdb) {
  qsizetype from = 0, to = 0;
  if (!FindBlock(lines, QStringLiteral("Track %1").arg(track.number, 2, 10, QLatin1Char('0')),
                 &from, &to))
    return;
  const QString crc = verify::Hex32(track.sums.crc32).toUpper();
  // A peak of 16384 reads "50.0 %". A label the block lacks is passed over, not added.
  SetValue(lines, from, to, QStringLiteral("Peak level:"),
           QStringLiteral("%1 %").arg(track.sums.peak * 100.0 / 32768.0, 0, 'f', 1));
  SetValue(lines, from, to, QStringLiteral("CRC32:"), crc);
  SetValue(lines, from, to, QStringLiteral("Copy CRC32:"), crc + QStringLiteral(" (repaired)"));
  SetValue(lines, from, to, QStringLiteral("AccurateRip v1:"), verify::Hex32(track.sums.arV1));
  SetValue(lines, from, to, QStringLiteral("AccurateRip v2:"), verify::Hex32(track.sums.arV2));
  const std::optional<verify::ArTrackResult>& ar = track.accurateRip;
  SetValue(lines, from, to, QStringLiteral("Result:"),
           ar ? verify::ArStatusText(*ar)
              : QStringLiteral("not verified: the file was repaired after the rip"));
  // The old lines go first, as the repaired track may earn neither. The inserts below count from
  // the shortened `to`: at 10, "Confidence:" takes index 9, the last line moves to 10 and `to`
  // becomes 11, so "CTDB:" lands at 10, between the two.
  RemoveLine(lines, from, &to, QStringLiteral("Confidence:"));
  RemoveLine(lines, from, &to, QStringLiteral("CTDB:"));
  // Before "Problems:", the block's last line, in the order the rip writes them.
  if (ar && (ar->confidenceV1 > 0 || ar->confidenceV2 > 0))
    lines.insert(
        to++ - 1,
        LogLine(QStringLiteral("Confidence:"),
                QStringLiteral("v1 %1, v2 %2").arg(ar->confidenceV1).arg(ar->confidenceV2)));
  // When the database holds the repaired disc, a track AccurateRip does not confirm is
  // confirmed by it.
  if (confirmedByCtdb && (!ar || ar->status != verify::ArStatus::Accurate))
    lines.insert(to++ - 1,
                 LogLine(QStringLiteral("CTDB:"), QString::fromUtf8(verify::kConfirmedByCtdb)));
}

void UpdateCtdb(QStringList& lines, const RepairedDisc& disc) {
  qsizetype from = 0, to = 0;
  if (!FindBlock(lines, QStringLiteral("CTDB"), &from, &to)) return;
  SetValue(lines, from, to, QStringLiteral("CRC:"),
           QStringLiteral("%1").arg(disc.crc, 8, 16, QLatin1Char('0')));
  SetValue(lines, from, to, QStringLiteral("Result:"), disc.result);
  // `to` moves on with each insert, which keeps the repair lines in order at the block's end.
  for (const QString& line : disc.repairLines)
    lines.insert(to++, LogLine(QStringLiteral("Repaired:"), line));
}

bool SaysConfirmed(const QStringList& lines, int number) {
  qsizetype from = 0, to = 0;
  return FindBlock(lines, QStringLiteral("Track %1").arg(number, 2, 10, QLatin1Char('0')), &from,
                   &to) &&
         lines.mid(from, to - from)
             .contains(
                 LogLine(QStringLiteral("CTDB:"), QString::fromUtf8(verify::kConfirmedByCtdb)));
}

// The log's last line before its checksum sums up the tracks: it is made again from them.
void UpdateSummary(QStringList& lines) {
  const std::optional<verify::ReadRipLog> read =
      verify::ReadRipLogText(verify::WithLogChecksum(lines.join(QLatin1Char('\n'))).toUtf8());
  // Text that ends in a line break splits into a last empty string; such lines are skipped here
  // but stay in the log.
  qsizetype last = lines.size() - 1;
  while (last >= 0 && lines[last].isEmpty()) --last;
  if (!read || last < 0) return;
  verify::RipReport report;
  report.tracks = read->tracks;
  // Read from the edited lines for each track, so that a confirmation in a block the repair left
  // alone counts too.
  for (verify::RippedTrack& t : report.tracks) t.ctdbConfirmed = SaysConfirmed(lines, t.number);
  lines[last] = verify::RipSummary(report);
}

}  // namespace

bool UpdatedRipLog(const QByteArray& log, const RepairedDisc& disc, QString* text, QString* error) {
  // Checked before anything is edited: the new checksum would otherwise vouch for a text that had
  // been altered before the repair.
  if (verify::CheckLogChecksum(log) != verify::LogChecksum::Holds) {
    *error = QStringLiteral("its checksum does not hold");
    return false;
  }
  QString body = QString::fromUtf8(log);
  // The old checksum goes, from its last label on, since it covers the text before the edits.
  body.truncate(body.lastIndexOf(QLatin1String(verify::kLogChecksumLabel)));
  QStringList lines = body.split(QLatin1Char('\n'));
  for (const RepairedTrackSums& track : disc.tracks)
    UpdateTrack(lines, track, disc.databaseHoldsIt);
  UpdateCtdb(lines, disc);
  UpdateSummary(lines);
  *text = verify::WithLogChecksum(lines.join(QLatin1Char('\n')));
  return true;
}

std::optional<verify::DiscIds> LoggedDiscIds(const QByteArray& log) {
  const std::optional<verify::ReadRipLog> read = verify::ReadRipLogText(log);
  if (!read) return std::nullopt;
  const QStringList parts = read->arDiscId.split(QLatin1Char('-'));
  if (parts.size() != 4) return std::nullopt;
  verify::DiscIds ids;
  bool ok[4] = {};
  // The first part is decimal and the other three are hexadecimal: "10" is 10 here but 16 below.
  ids.audioTracks = parts[0].toInt(&ok[0]);
  ids.id1 = parts[1].toUInt(&ok[1], 16);
  ids.id2 = parts[2].toUInt(&ok[2], 16);
  ids.cddb = parts[3].toUInt(&ok[3], 16);
  // The ids must also give back the very text they were read from, so a string that parses but is
  // written differently yields no ids.
  if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || ids.ArDiscId() != read->arDiscId) return std::nullopt;
  return ids;
}

bool UpdateRipLogFile(const QString& path, const QByteArray& log, const RepairedDisc& disc,
                      QString* error) {
  QString text;
  if (!UpdatedRipLog(log, disc, &text, error)) return false;
  ripping::FileError why;
  if (!ripping::WriteWholeFile(path, text.toUtf8(), &why)) {
    *error = why.description;
    return false;
  }
  return true;
}

}  // namespace qm::cli
