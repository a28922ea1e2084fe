#include "ripmerge.h"

#include <algorithm>

#include "riplogreader.h"

namespace qm::verify {

namespace {

constexpr int kMaxNames = 99;

QString Stem(int n) {
  const QString base = QString::fromUtf8(kRipLogName).chopped(4);  // without ".log"
  return n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
}

// The fresh tracks, marked as ripped again, and the older rip's others, in track order.
RipReport Merged(const RipReport& fresh, const ReadRipLog& old) {
  RipReport report = fresh;
  const QString when = fresh.date.toString(Qt::ISODate);
  for (RippedTrack& t : report.tracks) t.reRipped = when;
  for (const RippedTrack& kept : old.tracks) {
    const bool again = std::any_of(fresh.tracks.begin(), fresh.tracks.end(),
                                   [&](const RippedTrack& t) { return t.number == kept.number; });
    if (!again) report.tracks.push_back(kept);
  }
  std::sort(report.tracks.begin(), report.tracks.end(),
            [](const RippedTrack& a, const RippedTrack& b) { return a.number < b.number; });
  QStringList numbers;
  for (const RippedTrack& t : fresh.tracks) numbers << QString::number(t.number);
  report.notes << QStringLiteral(
                      "Re-ripped on %1: %2 %3; the other tracks are from the earlier rip")
                      .arg(when,
                           numbers.size() == 1 ? QStringLiteral("track") : QStringLiteral("tracks"),
                           numbers.join(QStringLiteral(", ")));
  return report;
}

bool IsRipLog(const QByteArray& bytes) {
  const QByteArray first = bytes.left(bytes.indexOf('\n'));
  return first.startsWith("Quillmere ") && first.endsWith(" rip log");
}

}  // namespace

RipFilesPlan PlanRipFiles(
    const RipReport& fresh,
    const std::function<std::optional<QByteArray>(const QString&)>& readFile) {
  RipFilesPlan plan;
  plan.report = fresh;
  for (int n = 1; n <= kMaxNames; ++n) {
    plan.logName = Stem(n) + QStringLiteral(".log");
    plan.cueName = Stem(n) + QStringLiteral(".cue");
    const std::optional<QByteArray> bytes = readFile(plan.logName);
    if (!bytes) {
      if (!readFile(plan.cueName)) return plan;  // a free name
      continue;  // a cue sheet without its log belongs to no rip this program can tell
    }
    // What is no rip log of this program (a folder, another program's file) is replaced as
    // before, or the write fails and says so; a log is another rip's unless it merges.
    if (!IsRipLog(*bytes)) return plan;
    const std::optional<ReadRipLog> old = ReadRipLogText(*bytes);
    if (old && fresh.haveIds && old->arDiscId == fresh.ids.ArDiscId()) {
      plan.report = Merged(fresh, *old);
      plan.merged = true;
      return plan;
    }
  }
  // Every name is taken by other discs' rips: none is replaced.
  plan.logName.clear();
  plan.cueName.clear();
  return plan;
}

}  // namespace qm::verify
