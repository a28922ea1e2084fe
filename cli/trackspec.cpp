/*
 * Turns a typed track list into a sorted set without duplicates; one bad part rejects the whole
 * text.
 */
#include "trackspec.h"

#include <QStringList>

namespace qm::cli {

std::optional<std::set<int>> ParseTrackSpec(const QString& spec, bool* all) {
  *all = spec.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
  if (*all) return std::set<int>{};
  std::set<int> numbers;
  for (const QString& part : spec.split(QLatin1Char(','))) {
    const QStringList ends = part.trimmed().split(QLatin1Char('-'));
    if (ends.size() > 2) return std::nullopt;
    bool okFirst = false, okLast = false;
    const int first = ends.front().toInt(&okFirst);
    // A single number is a range of one: for "7" the comma expression copies okFirst into okLast
    // and yields 7.
    const int last = ends.size() == 2 ? ends.back().toInt(&okLast) : (okLast = okFirst, first);
    // "5-3" fails on order, "-3" on its empty first half.
    if (!okFirst || !okLast || first < 0 || last < first || last > 99) return std::nullopt;
    for (int n = first; n <= last; ++n) numbers.insert(n);
  }
  return numbers;
}

}  // namespace qm::cli
