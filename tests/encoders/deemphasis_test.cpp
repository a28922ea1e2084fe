// The de-emphasis filter against the analogue 50/15 us curve, computed here from its time
// constants: |H(f)| = sqrt(1 + (2 pi f 15us)^2) / sqrt(1 + (2 pi f 50us)^2).
#include "deemphasis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qm::encoders {
namespace {

double ReferenceDb(double hz) {
  const double w = 2 * M_PI * hz;
  return 20 * std::log10(std::hypot(1.0, w * 15e-6) / std::hypot(1.0, w * 50e-6));
}

// The filter's gain in dB on a sine of `hz`, measured on each channel after it settled.
std::vector<double> MeasuredDb(double hz) {
  constexpr size_t kFrames = 44100;
  constexpr double kAmplitude = 20000;
  std::vector<int16_t> pcm(kFrames * 2);
  for (size_t f = 0; f < kFrames; ++f)
    for (int ch = 0; ch < 2; ++ch)
      pcm[f * 2 + ch] =
          int16_t(std::lround(kAmplitude * std::sin(2 * M_PI * hz * f / 44100.0 + ch)));
  Deemphasis filter;
  // In blocks of odd sizes: the state must carry across calls.
  for (size_t at = 0; at < kFrames;) {
    const size_t n = std::min<size_t>(997, kFrames - at);
    filter.Process(pcm.data() + at * 2, n);
    at += n;
  }
  std::vector<double> db;
  for (int ch = 0; ch < 2; ++ch) {
    double sum = 0;
    const size_t from = kFrames / 2;  // settled long before
    for (size_t f = from; f < kFrames; ++f) sum += double(pcm[f * 2 + ch]) * pcm[f * 2 + ch];
    const double rms = std::sqrt(sum / double(kFrames - from));
    db.push_back(20 * std::log10(rms / (kAmplitude / std::sqrt(2.0))));
  }
  return db;
}

TEST(Deemphasis, FollowsTheAnalogueCurve) {
  struct Case {
    double hz;
    double toleranceDb;
  } const cases[] = {{100, 0.02},  {1000, 0.02},  {3183, 0.05}, {5000, 0.05},
                     {10000, 0.1}, {16000, 0.25}, {20000, 0.45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    for (const double db : MeasuredDb(c.hz)) EXPECT_NEAR(db, ReferenceDb(c.hz), c.toleranceDb);
  }
  // The shelf's ends: nothing taken from the bass, over 9 dB from the top of the band.
  EXPECT_GT(ReferenceDb(20), -0.01);
  EXPECT_LT(ReferenceDb(20000), -9);
}

TEST(Deemphasis, ConstantLevelsPassUnchanged) {
  // Bass is untouched: a constant level, silence included, comes out as it went in once the
  // filter has settled from silence.
  for (const int16_t level : {int16_t(0), int16_t(12345), int16_t(-32768), int16_t(32767)}) {
    SCOPED_TRACE(level);
    std::vector<int16_t> pcm(2000, level);
    Deemphasis filter;
    filter.Process(pcm.data(), 1000);
    EXPECT_EQ(pcm[1998], level);
    EXPECT_EQ(pcm[1999], level);
  }
}

}  // namespace
}  // namespace qm::encoders
