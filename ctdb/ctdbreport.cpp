/*
 * Turns a finished verdict and a repair plan into JSON, log text and per-track lines. It decides
 * nothing itself: status and wording come from the verdict, and disc positions are converted to
 * positions within a track.
 */
#include "ctdbreport.h"

namespace qm::ctdb {

namespace {

QString Position(uint64_t sample) {
  // A second holds 75 sectors of 588 samples. Sample 2740080 is sector 4660, which is 62 seconds
  // and 10 sectors, shown as 1:02.10; a part of a sector is dropped.
  const uint64_t sectors = sample / kSamplesPerSector;
  return QStringLiteral("%1:%2.%3")
      .arg(sectors / 75 / 60)
      .arg(sectors / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}

void Line(QString* out, const char* label, const QString& value) {
  *out += QStringLiteral("  %1 %2\n").arg(QLatin1String(label), -16).arg(value);
}

}  // namespace

QJsonObject VerdictJson(const CtdbVerdict& verdict) {
  return QJsonObject{{"status", verdict.StatusName()},
                     {"confidence", verdict.confidence},
                     {"entries", verdict.entries},
                     {"differing_samples", double(verdict.differingSamples)}};
}

QString LogSection(const QString& tocId, std::optional<uint32_t> crc, const CtdbVerdict& verdict) {
  QString out = QStringLiteral("CTDB\n");
  Line(&out, "TOC id:", tocId);
  if (crc) Line(&out, "CRC:", QStringLiteral("%1").arg(*crc, 8, 16, QLatin1Char('0')));
  Line(&out, "Result:", verdict.Text());
  if (verdict.status == CtdbStatus::Accurate && verdict.offset != 0)
    Line(&out, "Pressing offset:",
         QStringLiteral("%1%2 samples").arg(verdict.offset > 0 ? "+" : "").arg(verdict.offset));
  // Only Unrepairable needs this line, since Text() already includes the reason when the status is
  // NotVerified.
  if (verdict.status == CtdbStatus::Unrepairable && !verdict.reason.isEmpty())
    Line(&out, "Why:", verdict.reason);
  return out;
}

QStringList RepairLines(const RepairPlan& plan, const QVector<TrackSpan>& tracks) {
  QStringList lines;
  for (const TrackSpan& t : tracks) {
    uint64_t count = 0, first = 0, last = 0, previous = UINT64_MAX;
    for (const WordFix& fix : plan.fixes) {
      // Left and right words share a sample: fixes at words 10, 11 and 14 are samples 5, 5 and 7
      // and count as two. Comparing with just the previous sample, and taking the first and last
      // seen as the range, needs the fixes in ascending word order.
      const uint64_t sample = fix.word / 2;
      if (sample < t.firstSample || sample >= t.firstSample + t.samples || sample == previous)
        continue;
      if (count++ == 0) first = sample;
      last = previous = sample;
    }
    if (count == 0) continue;
    lines << QStringLiteral("Track %1: %2 samples corrected (%3 to %4)")
                 .arg(t.number)
                 .arg(count)
                 .arg(Position(first - t.firstSample), Position(last - t.firstSample));
  }
  return lines;
}

}  // namespace qm::ctdb
