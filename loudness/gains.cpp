/*
 * Derives player gains and their tag and log texts from a loudness measurement. The texts all go
 * through Fixed, which builds the decimals from integers.
 */
#include "gains.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qm::loudness {

namespace {

// printf's %f follows LC_NUMERIC, which the window may have set to a comma locale.
std::string Fixed(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0.00"
  // For -6.523 with two decimals, whole is 652 and unit 100, which prints as "-", 6, "." and 52.
  const long long whole = std::llround(std::fabs(rounded) * scale);
  const long long unit = std::llround(scale);
  char text[64];
  std::snprintf(text, sizeof text, "%s%lld.%0*lld", rounded < 0 ? "-" : "", whole / unit, decimals,
                whole % unit);
  return text;
}

}  // namespace

double ReplayGainDb(const Measurement& m) {
  return kReplayGainReferenceLufs - m.integratedLufs;
}

std::string GainText(double db) {
  return Fixed(db, 2) + " dB";
}

std::string PeakText(double linearPeak) {
  return Fixed(linearPeak, 6);
}

int16_t R128Gain(const Measurement& m) {
  // -11.48 LUFS gives -11.52 * 256, rounded to -2949. Clamping comes before the cast, since
  // converting an out-of-range double is undefined.
  const double q78 = std::round((kR128ReferenceLufs - m.integratedLufs) * 256.0);
  return static_cast<int16_t>(std::clamp(q78, double(std::numeric_limits<int16_t>::min()),
                                         double(std::numeric_limits<int16_t>::max())));
}

std::string LogText(const Measurement& m) {
  // A peak of zero has no finite logarithm, so its text is written out.
  const std::string peak =
      m.truePeak > 0 ? Fixed(20 * std::log10(m.truePeak), 2) + " dBTP" : std::string("-inf dBTP");
  return Fixed(m.integratedLufs, 2) + " LUFS, true peak " + peak;
}

}  // namespace qm::loudness
