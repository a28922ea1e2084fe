// The true peak of CD audio (16-bit stereo at 44100 Hz): the highest level of the signal between
// its samples as well as at them, found by 4x oversampling with the interpolator of ITU-R
// BS.1770's true-peak meter as libebur128 builds it (a 49-tap Hann-windowed sinc), so that the
// figures agree with the library's. The library spends most of a rip's metering time on it, in
// double precision one sample at a time; this one runs blocks of single-precision samples the
// compiler vectorizes, and costs a small part of what the loudness does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::loudness {

class TruePeakMeter {
 public:
  // The samples before the first are silence, as for the library.
  TruePeakMeter();

  // `frames` whole frames of interleaved left/right samples.
  void Feed(const int16_t* samples, size_t frames);
  // Linear: 1.0 is full scale; the largest of both channels. 0 before any sample.
  double Peak() const { return m_peak; }

  // The interpolator's taps per oversampled phase, and the samples each output reaches back.
  static constexpr int kTaps = 12;
  static constexpr int kPhases = 3;  // the fourth phase is the sample itself

 private:
  void FeedChannel(int channel, const int16_t* samples, size_t frames);

  // Per channel: the last kTaps - 1 samples, then room for a block.
  std::array<std::vector<float>, 2> m_history;
  double m_peak = 0;
};

}  // namespace qm::loudness
