#include "truepeak.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace qm::loudness {

namespace {

constexpr int kFactor = 4;
constexpr int kLength = 49;  // taps of the whole filter, all phases
constexpr size_t kBlock = 4096;
constexpr size_t kKeep = TruePeakMeter::kTaps - 1;
constexpr float kScale = 1.0f / 32768.0f;

using Coefficients = std::array<std::array<float, TruePeakMeter::kTaps>, TruePeakMeter::kPhases>;

// Tap j of the filter belongs to phase j % 4 and reaches back j / 4 samples. The taps of phase 0
// other than its middle one fall on the sinc's zeros: its output is the sample itself.
Coefficients MakeCoefficients() {
  Coefficients c{};
  for (int j = 0; j < kLength; ++j) {
    const int phase = j % kFactor;
    if (phase == 0) continue;
    const double m = j - (kLength - 1) / 2.0;
    const double x = m * std::numbers::pi / kFactor;
    const double hann = 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (kLength - 1)));
    c[size_t(phase - 1)][size_t(j / kFactor)] = float(std::sin(x) / x * hann);
  }
  return c;
}

const Coefficients kCoefficients = MakeCoefficients();

// The largest magnitude among x[0..n) (n at most kBlock), compared as bit patterns: a float's
// magnitude orders as its bits do, and an integer maximum runs in vector lanes where a float one
// would need the compiler's leave to ignore NaNs and signed zeros.
uint32_t MagnitudeBits(float v) {
  return std::bit_cast<uint32_t>(v) & 0x7fffffffu;
}

// The largest magnitude of the oversampled outputs for the samples x[0..n), where x[-11..-1]
// precede them: each phase's outputs summed tap by tap over the whole block, so that the loops
// over the samples run in vector lanes, in the order the library sums them.
__attribute__((target_clones("avx2", "default"))) float BlockPeak(const float* x, size_t n) {
  uint32_t peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, MagnitudeBits(x[i]));
  float out[kBlock];
  for (const auto& taps : kCoefficients) {
    std::fill_n(out, n, 0.0f);
    for (int t = 0; t < TruePeakMeter::kTaps; ++t) {
      const float c = taps[size_t(t)];
      const float* from = x - t;
      for (size_t i = 0; i < n; ++i) out[i] += c * from[i];
    }
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, MagnitudeBits(out[i]));
  }
  return std::bit_cast<float>(peak);
}

}  // namespace

TruePeakMeter::TruePeakMeter() {
  for (std::vector<float>& h : m_history) h.assign(kKeep + kBlock, 0.0f);
}

void TruePeakMeter::Feed(const int16_t* samples, size_t frames) {
  for (int channel = 0; channel < 2; ++channel) FeedChannel(channel, samples, frames);
}

void TruePeakMeter::FeedChannel(int channel, const int16_t* samples, size_t frames) {
  std::vector<float>& buffer = m_history[size_t(channel)];
  float* x = buffer.data() + kKeep;
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kBlock, frames - done);
    const int16_t* in = samples + 2 * done + size_t(channel);
    for (size_t i = 0; i < n; ++i) x[i] = float(in[2 * i]) * kScale;
    m_peak = std::max(m_peak, double(BlockPeak(x, n)));
    // The block's last samples are the next one's history.
    std::copy(x + n - kKeep, x + n, buffer.data());
    done += n;
  }
}

}  // namespace qm::loudness
