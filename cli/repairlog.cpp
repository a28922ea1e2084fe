#include "repairlog.h"

#include <QFile>

#include "logchecksum.h"
#include "outputfile.h"
#include "ripreport.h"

namespace qm::cli {

namespace {

constexpr qint64 kMaxLogBytes = 4 << 20;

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

// The lines [from, to) of the block headed `title` ("Track 02", "CTDB"); false when there is none.
bool FindBlock(const QStringList& lines, const QString& title, qsizetype* from, qsizetype* to) {
  const qsizetype at = lines.indexOf(title);
  if (at < 0) return false;
  *from = at + 1;
  *to = *from;
  while (*to < lines.size() && lines[*to].startsWith(QStringLiteral("  "))) ++*to;
  return true;
}

void UpdateTrack(QStringList& lines, const RepairedTrackSums& track) {
  qsizetype from = 0, to = 0;
  if (!FindBlock(lines, QStringLiteral("Track %1").arg(track.number, 2, 10, QLatin1Char('0')),
                 &from, &to))
    return;
  const QString crc = verify::Hex32(track.sums.crc32).toUpper();
  SetValue(lines, from, to, QStringLiteral("CRC32:"), crc);
  SetValue(lines, from, to, QStringLiteral("Copy CRC32:"), crc + QStringLiteral(" (repaired)"));
  SetValue(lines, from, to, QStringLiteral("AccurateRip v1:"), verify::Hex32(track.sums.arV1));
  SetValue(lines, from, to, QStringLiteral("AccurateRip v2:"), verify::Hex32(track.sums.arV2));
  SetValue(lines, from, to, QStringLiteral("Result:"),
           QStringLiteral("not verified: the file was repaired after the rip"));
  // The repaired file holds the database's copy of the disc.
  if (!SetValue(lines, from, to, QStringLiteral("CTDB:"),
                QString::fromUtf8(verify::kConfirmedByCtdb)))
    lines.insert(to - 1,
                 LogLine(QStringLiteral("CTDB:"), QString::fromUtf8(verify::kConfirmedByCtdb)));
}

void UpdateCtdb(QStringList& lines, const RepairedDisc& disc) {
  qsizetype from = 0, to = 0;
  if (!FindBlock(lines, QStringLiteral("CTDB"), &from, &to)) return;
  SetValue(lines, from, to, QStringLiteral("CRC:"),
           QStringLiteral("%1").arg(disc.crc, 8, 16, QLatin1Char('0')));
  SetValue(lines, from, to, QStringLiteral("Result:"), disc.result);
  for (const QString& line : disc.repairLines)
    lines.insert(to++, LogLine(QStringLiteral("Repaired:"), line));
}

}  // namespace

bool UpdatedRipLog(const QByteArray& log, const RepairedDisc& disc, QString* text, QString* error) {
  if (verify::CheckLogChecksum(log) != verify::LogChecksum::Holds) {
    *error = QStringLiteral("its checksum does not hold");
    return false;
  }
  QString body = QString::fromUtf8(log);
  body.truncate(body.lastIndexOf(QLatin1String(verify::kLogChecksumLabel)));
  QStringList lines = body.split(QLatin1Char('\n'));
  for (const RepairedTrackSums& track : disc.tracks) UpdateTrack(lines, track);
  UpdateCtdb(lines, disc);
  *text = verify::WithLogChecksum(lines.join(QLatin1Char('\n')));
  return true;
}

bool UpdateRipLogFile(const QString& path, const RepairedDisc& disc, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("it cannot be read");
    return false;
  }
  QString text;
  if (!UpdatedRipLog(file.read(kMaxLogBytes), disc, &text, error)) return false;
  ripping::FileError why;
  if (!ripping::WriteWholeFile(path, text.toUtf8(), &why)) {
    *error = why.description;
    return false;
  }
  return true;
}

}  // namespace qm::cli
