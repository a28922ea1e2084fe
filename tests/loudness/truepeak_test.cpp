// The true-peak meter against libebur128's own, which runs the same interpolator one sample at a
// time in double precision: the figures must agree to single precision whatever the signal and
// however it is cut into pieces.
#include "truepeak.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace qm::loudness {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Interleaved stereo samples.
using Samples = std::vector<int16_t>;

double LibraryPeak(const Samples& s) {
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
      ebur128_init(2, 44100, EBUR128_MODE_TRUE_PEAK),
      [](ebur128_state* p) { ebur128_destroy(&p); });
  ebur128_add_frames_short(state.get(), s.data(), s.size() / 2);
  double left = 0, right = 0;
  ebur128_true_peak(state.get(), 0, &left);
  ebur128_true_peak(state.get(), 1, &right);
  return std::max(left, right);
}

double MeterPeak(const Samples& s, size_t pieceFrames) {
  TruePeakMeter meter;
  const size_t frames = s.size() / 2;
  for (size_t at = 0; at < frames; at += pieceFrames)
    meter.Feed(s.data() + 2 * at, std::min(pieceFrames, frames - at));
  return meter.Peak();
}

int16_t Clip(double v) {
  return int16_t(std::lround(std::clamp(v, -1.0, 32767.0 / 32768) * 32768));
}

// A tone at `hz`, its phase set so that the samples miss its crests, on the left or right only.
Samples Tone(double hz, double amplitude, size_t frames, int channel) {
  Samples s(frames * 2, 0);
  for (size_t i = 0; i < frames; ++i)
    s[2 * i + size_t(channel)] = Clip(amplitude * std::sin(2 * kPi * hz * double(i) / 44100 + 0.7));
  return s;
}

Samples Noise(double amplitude, size_t frames) {
  std::mt19937 random(7);
  std::normal_distribution<double> gauss(0, amplitude / 3);
  Samples s(frames * 2);
  for (int16_t& v : s) v = Clip(gauss(random));
  return s;
}

// Full-scale samples in the pattern +,+,-,- at a quarter of the rate: the interpolated wave
// between them overshoots full scale by 3 dB, the classic inter-sample over.
Samples QuarterRateSquare(size_t frames, size_t from) {
  Samples s(frames * 2, 0);
  for (size_t i = from; i < frames; ++i) s[2 * i] = s[2 * i + 1] = (i / 2) % 2 ? -32768 : 32767;
  return s;
}

// One sample at the very start, where the interpolator's history is the silence before the track.
Samples Click(size_t frames) {
  Samples s(frames * 2, 0);
  s[1] = -20000;
  return s;
}

struct PeakCase {
  const char* name;
  Samples samples;
};

void PrintTo(const PeakCase& c, std::ostream* os) {
  *os << c.name;
}

class TruePeakTest : public ::testing::TestWithParam<PeakCase> {};

TEST_P(TruePeakTest, AgreesWithTheLibraryInEveryCutOfTheAudio) {
  const Samples& s = GetParam().samples;
  const double expected = LibraryPeak(s);
  ASSERT_GT(expected, 0);
  // Pieces smaller than the interpolator's reach, odd ones, and ones across the meter's blocks.
  for (size_t piece : {size_t{1}, size_t{5}, size_t{588}, size_t{4095}, size_t{4097}, s.size()}) {
    SCOPED_TRACE(piece);
    EXPECT_NEAR(MeterPeak(s, piece), expected, expected * 2e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TruePeakTest,
    ::testing::Values(PeakCase{"near_nyquist_left", Tone(19000, 0.9, 20000, 0)},
                      PeakCase{"quarter_rate_right", Tone(11025, 0.6, 9000, 1)},
                      PeakCase{"noise", Noise(0.8, 30000)},
                      PeakCase{"square_over", QuarterRateSquare(12000, 8190)},
                      PeakCase{"click_at_start", Click(100)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TruePeak, FindsTheOverBetweenSamplesAndNothingInSilence) {
  const Samples square = QuarterRateSquare(4000, 0);
  EXPECT_GT(20 * std::log10(MeterPeak(square, 4000)), 2.5);  // above full scale
  EXPECT_EQ(MeterPeak(Samples(8000, 0), 1000), 0.0);
  EXPECT_EQ(TruePeakMeter().Peak(), 0.0);
}

}  // namespace
}  // namespace qm::loudness
