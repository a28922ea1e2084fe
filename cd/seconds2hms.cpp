/*
 * Splits whole seconds into two-digit clock fields and turns byte lengths into such seconds.
 */
#include "seconds2hms.h"

#include <cmath>

#include "modfunctions.h"

namespace qm::cd {

namespace {

// The last two characters of "00" followed by the number.
QString TwoDigits(int64_t value) {
  return (QStringLiteral("00") + QString::number(value)).right(2);
}

}  // namespace

QString Seconds2HMS(int32_t lngSeconds) {
  int64_t t = static_cast<int64_t>(std::floor(static_cast<double>(lngSeconds) + 0.5));
  const int64_t h = t / 3600;
  // Leaves the seconds beyond the whole hours: 3725 gives h 1 and t 125, then m 2 and s 5, shown
  // as 01:02:05.
  t -= 3600 * h;
  const int64_t m = t / 60;
  const int64_t s = t - 60 * m;
  const QString ms = TwoDigits(m) + QLatin1Char(':') + TwoDigits(s);
  return h > 0 ? TwoDigits(h) + QLatin1Char(':') + ms : ms;
}

int32_t TrackLengthSeconds(int64_t lengthBytes) {
  // 264600 bytes are 1.5 seconds and 441000 are 2.5; both give 2.
  return static_cast<int32_t>(
      RoundHalfEven(static_cast<double>(lengthBytes) / static_cast<double>(kCdBytesPerSecond)));
}

}  // namespace qm::cd
