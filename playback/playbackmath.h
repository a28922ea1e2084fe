// The arithmetic behind the player's sliders and the position display, free of widgets and of
// the engine so that it can be checked on its own.
#pragma once

#include <QString>
#include <cstdint>

namespace qm::playback {

// The position slider's range is 0 to this.
constexpr int kPositionSliderMax = 10000;

// "Volume : n", n being the slider's magnitude in tenths, a half going to the even neighbour.
QString VolumeLabelText(int sliderVolumeValue);

// The engine volume (0 to 100) for a value of the volume slider (-100 at the top to 0).
int EngineVolume(int sliderVolumeValue);

// The byte a click at `sliderValue` (of kPositionSliderMax) seeks to in a stream of `length`
// bytes, rounded to the nearest byte, a half going to the even neighbour.
uint32_t SeekBytePosition(int sliderValue, uint32_t length);

// position / length in single precision. A stream of no known length is at its start.
float PositionFraction(uint32_t position, uint32_t length);

// The position slider's value for a fraction, rounded half to even.
int SliderValueForFraction(float fraction);

// The ripping progress bar's value (0 to 100) for a fraction.
int ProgressValueForFraction(float fraction);

// "position / length" with both given in seconds, each rounded half to even first.
QString PositionLabelText(float positionSeconds, float lengthSeconds);

}  // namespace qm::playback
