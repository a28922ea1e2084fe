/*
 * Derives the coefficients of a one-pole, one-zero filter from two time constants and runs it over
 * stereo samples, with a separate history for each channel.
 */
#include "deemphasis.h"

#include <algorithm>
#include <cmath>

namespace qm::encoders {
namespace {

constexpr double kPoleSeconds = 50e-6;
constexpr double kZeroSeconds = 15e-6;

}  // namespace

Deemphasis::Deemphasis(double sampleRate) {
  const double pole = std::exp(-1.0 / (kPoleSeconds * sampleRate));
  const double zero = std::exp(-1.0 / (kZeroSeconds * sampleRate));
  const double gain = (1.0 - pole) / (1.0 - zero);  // unity at DC
  m_b0 = gain;
  m_b1 = -gain * zero;
  m_a1 = -pole;
}

void Deemphasis::Process(int16_t* samples, size_t frames) {
  for (size_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < 2; ++ch) {
      int16_t& sample = samples[f * 2 + size_t(ch)];
      const double in = sample;
      const double out = m_b0 * in + m_b1 * m_lastIn[ch] - m_a1 * m_lastOut[ch];
      m_lastIn[ch] = in;
      // The history keeps the output before rounding and clipping, so neither error feeds back
      // into later samples.
      m_lastOut[ch] = out;
      sample = static_cast<int16_t>(std::clamp(std::lround(out), -32768L, 32767L));
    }
  }
}

}  // namespace qm::encoders
