/*
 * Converts between slider values, byte positions, fractions and label text, using nothing but the
 * arguments. PositionFraction yields the fraction that the slider and progress functions scale,
 * and SeekBytePosition goes the other way, from slider to byte.
 */
#include "playbackmath.h"

#include <cmath>
#include <cstdlib>

#include "modfunctions.h"
#include "seconds2hms.h"

namespace qm::playback {

QString VolumeLabelText(int sliderVolumeValue) {
  // A value of -25 gives 2.5 and shows 2; -35 gives 3.5 and shows 4.
  const int64_t tenths = RoundHalfEven(std::abs(sliderVolumeValue) / 10.0);
  return QStringLiteral("Volume : ") + QString::number(tenths);
}

int EngineVolume(int sliderVolumeValue) {
  return std::abs(sliderVolumeValue);
}

uint32_t SeekBytePosition(int sliderValue, uint32_t length) {
  // Double holds any 32-bit length exactly, which float cannot. A slider at 2500 in 1000 bytes
  // gives 250.
  const double fraction = static_cast<double>(sliderValue) / kPositionSliderMax;
  const int64_t byte = RoundHalfEven(fraction * length);
  // The clamp runs in 64 bits, before narrowing, so a slider value out of range cannot wrap
  // around.
  if (byte < 0) return 0;
  if (byte > static_cast<int64_t>(length)) return length;
  return static_cast<uint32_t>(byte);
}

float PositionFraction(uint32_t position, uint32_t length) {
  // A length of 0 would divide by zero; such a stream shows its start rather than stopping
  // the poller.
  if (length == 0) return 0.0f;
  return static_cast<float>(position) / static_cast<float>(length);
}

int SliderValueForFraction(float fraction) {
  const float scaled = fraction * static_cast<float>(kPositionSliderMax);
  return static_cast<int>(RoundHalfEven(scaled));
}

int ProgressValueForFraction(float fraction) {
  const float scaled = fraction * 100.0f;
  return static_cast<int>(RoundHalfEven(scaled));
}

QString PositionLabelText(float positionSeconds, float lengthSeconds) {
  // Rounding to whole seconds first lets 59.6 carry over into the minutes as 60.
  const auto pos = static_cast<int32_t>(RoundHalfEven(positionSeconds));
  const auto len = static_cast<int32_t>(RoundHalfEven(lengthSeconds));
  return cd::Seconds2HMS(pos) + QStringLiteral(" / ") + cd::Seconds2HMS(len);
}

}  // namespace qm::playback
