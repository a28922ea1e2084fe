#include "paritydecoder.h"

#include <algorithm>
#include <array>

#include "galois16.h"

namespace qm::ctdb {

namespace {

constexpr int kMaxErrors = kParityWords / 2;
using Syndromes = std::array<uint16_t, kParityWords>;
using Locator = std::array<uint16_t, kMaxErrors + 2>;  // sigma, lowest degree first

// S_j = D(2^j) where D is the parity difference (word i has degree 7 - i).
Syndromes ComputeSyndromes(const Galois16& f, const uint16_t* delta) {
  Syndromes s{};
  for (int j = 0; j < kParityWords; ++j)
    for (int i = 0; i < kParityWords; ++i) s[j] ^= f.Mul(delta[i], f.Pow2(j * (7 - i)));
  return s;
}

// Berlekamp-Massey: the error locator sigma (sigma(1/X) = 0 for each error position X) and its
// degree, or -1 when it would need more than kMaxErrors errors.
int FindLocator(const Galois16& f, const Syndromes& s, Locator* sigma) {
  std::array<uint16_t, kParityWords + 1> c{1}, b{1}, t{};
  int length = 0, shift = 1;
  uint16_t lastDiscrepancy = 1;
  for (int n = 0; n < kParityWords; ++n) {
    uint16_t d = s[n];
    for (int i = 1; i <= length; ++i) d ^= f.Mul(c[i], s[n - i]);
    if (d == 0) {
      ++shift;
      continue;
    }
    t = c;
    const uint16_t scale = f.Div(d, lastDiscrepancy);
    for (int i = 0; i + shift <= kParityWords; ++i) c[i + shift] ^= f.Mul(scale, b[i]);
    if (2 * length <= n) {
      length = n + 1 - length;
      b = t;
      lastDiscrepancy = d;
      shift = 1;
    } else {
      ++shift;
    }
  }
  if (length > kMaxErrors) return -1;
  for (int i = length + 1; i <= kParityWords; ++i)
    if (c[i]) return -1;
  sigma->fill(0);
  std::copy(c.begin(), c.begin() + length + 1, sigma->begin());
  return length;
}

uint16_t Evaluate(const Galois16& f, const uint16_t* poly, int degree, uint16_t x) {
  uint16_t value = 0;
  for (int i = degree; i >= 0; --i) value = f.Mul(value, x) ^ poly[i];
  return value;
}

// The degrees (positions in the codeword) whose inverse powers are roots of sigma. Each term
// sigma_i * 2^(-d * i) is kept as a logarithm that falls by i at each step; a polynomial of
// degree L has at most L roots, so the search ends at the L-th.
std::vector<uint32_t> ChienSearch(const Galois16& f, const Locator& sigma, int degree,
                                  uint32_t codewordLength) {
  std::array<uint32_t, kMaxErrors + 1> logs{};
  for (int i = 1; i <= degree; ++i) logs[i] = sigma[i] ? f.log[sigma[i]] : 0;
  std::vector<uint32_t> positions;
  for (uint32_t d = 0; d < codewordLength && int(positions.size()) < degree; ++d) {
    uint16_t value = sigma[0];
    for (int i = 1; i <= degree; ++i) {
      if (sigma[i]) value ^= f.exp[logs[i]];
      logs[i] = (logs[i] + kFieldOrder - i) % kFieldOrder;
    }
    if (value == 0) positions.push_back(d);
  }
  return positions;
}

// Forney with the roots 2^0..2^7: e = X * omega(1/X) / sigma'(1/X), omega = S * sigma mod x^8.
uint16_t ErrorValue(const Galois16& f, const Syndromes& s, const Locator& sigma, int degree,
                    uint32_t position) {
  std::array<uint16_t, kParityWords> omega{};
  for (int i = 0; i < kParityWords; ++i)
    for (int k = 0; k <= std::min(i, degree); ++k) omega[i] ^= f.Mul(sigma[k], s[i - k]);
  const uint16_t x = f.Pow2(position), xInverse = f.Pow2(kFieldOrder - position % kFieldOrder);
  uint16_t derivative = 0;
  for (int i = 1; i <= degree; i += 2)
    derivative ^= f.Mul(sigma[i], f.Pow2(uint64_t(f.log[xInverse]) * (i - 1)));
  if (derivative == 0) return 0;
  return f.Mul(x, f.Div(Evaluate(f, omega.data(), kParityWords - 1, xInverse), derivative));
}

// The fixes of one column, false when its damage is beyond the parity.
bool DecodeColumn(const Galois16& f, const Layout& layout, uint32_t column, const uint16_t* delta,
                  std::vector<WordFix>* fixes) {
  const Syndromes s = ComputeSyndromes(f, delta);
  Locator sigma;
  const int degree = FindLocator(f, s, &sigma);
  if (degree <= 0) return false;
  const std::vector<uint32_t> positions =
      ChienSearch(f, sigma, degree, layout.strideCount + kParityWords);
  if (int(positions.size()) != degree) return false;
  for (uint32_t position : positions) {
    const uint16_t value = ErrorValue(f, s, sigma, degree, position);
    if (value == 0) return false;
    if (position < kParityWords) continue;  // the damage is in the stored parity itself
    const uint64_t row = layout.strideCount + kParityWords - position;
    fixes->push_back({row * kStride + column, value});
  }
  return true;
}

}  // namespace

int ColumnErrors(const Layout& layout, const uint16_t* delta, int maxErrors) {
  if (std::all_of(delta, delta + kParityWords, [](uint16_t d) { return d == 0; })) return 0;
  const Galois16& f = Galois16::Instance();
  const Syndromes s = ComputeSyndromes(f, delta);
  Locator sigma;
  const int degree = FindLocator(f, s, &sigma);
  if (degree <= 0 || degree > maxErrors) return -1;
  const size_t roots = ChienSearch(f, sigma, degree, layout.strideCount + kParityWords).size();
  return int(roots) == degree ? degree : -1;
}

uint64_t RepairPlan::DifferingSamples() const {
  uint64_t count = 0, last = UINT64_MAX;
  for (const WordFix& fix : fixes) {
    if (fix.word / 2 != last) ++count;
    last = fix.word / 2;
  }
  return count;
}

void RepairPlan::Apply(uint64_t firstByte, uint8_t* pcm, size_t bytes) const {
  auto it = std::lower_bound(fixes.begin(), fixes.end(), firstByte / 2,
                             [](const WordFix& fix, uint64_t word) { return fix.word < word; });
  for (; it != fixes.end() && 2 * it->word < firstByte + bytes; ++it) {
    for (int half = 0; half < 2; ++half) {
      const uint64_t at = 2 * it->word + half;
      if (at >= firstByte && at < firstByte + bytes)
        pcm[at - firstByte] ^= uint8_t(it->mask >> (8 * half));
    }
  }
}

RepairPlan PlanRepair(const Layout& layout, const std::vector<uint16_t>& computed,
                      const std::vector<uint16_t>& stored) {
  RepairPlan plan;
  const size_t size = size_t(kStride) * kParityWords;
  if (computed.size() != size || stored.size() != size) return plan;
  const Galois16& f = Galois16::Instance();
  plan.repairable = true;
  for (uint32_t column = 0; column < uint32_t(kStride); ++column) {
    uint16_t delta[kParityWords];
    bool same = true;
    for (int i = 0; i < kParityWords; ++i) {
      delta[i] = computed[column * kParityWords + i] ^ stored[column * kParityWords + i];
      same = same && delta[i] == 0;
    }
    if (same) continue;
    ++plan.damagedColumns;
    if (!DecodeColumn(f, layout, column, delta, &plan.fixes)) {
      plan.repairable = false;
      plan.fixes.clear();
      return plan;
    }
  }
  std::sort(plan.fixes.begin(), plan.fixes.end(),
            [](const WordFix& a, const WordFix& b) { return a.word < b.word; });
  return plan;
}

}  // namespace qm::ctdb
