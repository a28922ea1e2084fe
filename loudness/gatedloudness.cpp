#include "gatedloudness.h"

#include <cmath>
#include <numbers>

namespace qm::loudness {

namespace {

constexpr double kRate = 44100;
constexpr size_t kSegmentFrames = 4410;  // 100 ms
constexpr double kBlockFrames = 4 * kSegmentFrames;
constexpr double kScale = 1.0 / 32768;

double EnergyOf(double lufs) {
  return std::pow(10.0, (lufs + 0.691) / 10);
}

const double kAbsoluteGate = EnergyOf(-70);
constexpr double kRelativeGate = 0.1;  // -10 LU

// The K-weighting at 44100 Hz: BS.1770's high shelf (the head's effect) and its high-pass (the
// revised low-frequency B-curve), both defined by their analogue parameters and taken through the
// bilinear transform, multiplied into one fourth-order filter.
struct KWeighting {
  std::array<double, 5> b{}, a{};
  KWeighting() {
    double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(std::numbers::pi * f0 / kRate);
    const double vh = std::pow(10.0, gain / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    const std::array<double, 3> pb{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0,
                                   (vh - vb * k / q + k * k) / a0};
    const std::array<double, 3> pa{1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(std::numbers::pi * f0 / kRate);
    const std::array<double, 3> rb{1, -2, 1};
    const std::array<double, 3> ra{1, 2 * (k * k - 1) / (1 + k / q + k * k),
                                   (1 - k / q + k * k) / (1 + k / q + k * k)};
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < 3; ++j) {
        b[i + j] += pb[i] * rb[j];
        a[i + j] += pa[i] * ra[j];
      }
  }
};

const KWeighting kWeighting;

}  // namespace

// Both channels go through their filters side by side: each filter's state stays in registers
// and the two recursions overlap.
void GatingBlocks::Feed(const int16_t* samples, size_t frames) {
  const auto& [b, a] = kWeighting;
  Filter l = m_filters[0], r = m_filters[1];
  for (size_t f = 0; f < frames;) {
    const size_t run = std::min(frames - f, kSegmentFrames - m_inSegment);
    double sum = 0;
    for (size_t i = f; i < f + run; ++i) {
      const double xl = samples[2 * i] * kScale, xr = samples[2 * i + 1] * kScale;
      const double vl = xl - a[1] * l.v1 - a[2] * l.v2 - a[3] * l.v3 - a[4] * l.v4;
      const double vr = xr - a[1] * r.v1 - a[2] * r.v2 - a[3] * r.v3 - a[4] * r.v4;
      const double yl = b[0] * vl + b[1] * l.v1 + b[2] * l.v2 + b[3] * l.v3 + b[4] * l.v4;
      const double yr = b[0] * vr + b[1] * r.v1 + b[2] * r.v2 + b[3] * r.v3 + b[4] * r.v4;
      l = {vl, l.v1, l.v2, l.v3};
      r = {vr, r.v1, r.v2, r.v3};
      sum += yl * yl + yr * yr;
    }
    m_sum += sum;
    m_inSegment += run;
    f += run;
    if (m_inSegment == kSegmentFrames) EndSegment();
  }
  m_filters = {l, r};
}

// A block ends with every segment from the fourth on: 400 ms, a new one each 100 ms.
void GatingBlocks::EndSegment() {
  m_last = {m_last[1], m_last[2], m_last[3], m_sum};
  m_sum = 0;
  m_inSegment = 0;
  if (++m_segments < 4) return;
  const double energy = (m_last[0] + m_last[1] + m_last[2] + m_last[3]) / kBlockFrames;
  if (energy >= kAbsoluteGate) m_blocks.push_back(energy);
}

std::optional<double> IntegratedLufs(const std::vector<const GatingBlocks*>& tracks) {
  double total = 0;
  size_t count = 0;
  for (const GatingBlocks* t : tracks)
    for (double e : t->Energies()) total += e, ++count;
  if (count == 0) return std::nullopt;
  const double gate = total / double(count) * kRelativeGate;
  double kept = 0;
  size_t keptCount = 0;
  for (const GatingBlocks* t : tracks)
    for (double e : t->Energies())
      if (e >= gate) kept += e, ++keptCount;
  if (keptCount == 0) return std::nullopt;
  return 10 * std::log10(kept / double(keptCount)) - 0.691;
}

}  // namespace qm::loudness
