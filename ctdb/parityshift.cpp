#include "parityshift.h"

#include <algorithm>
#include <cstdlib>

#include "galois16.h"

namespace qm::ctdb {

namespace {

constexpr int kMaxHeadErrors = 3;
using Remainder = std::array<uint16_t, kParityWords>;  // x^7 first, as the parity registers

// The generator's coefficients below its leading x^8, x^7 first: 2^log for the logs the encoder
// uses.
Remainder Generator(const Galois16& f) {
  constexpr uint16_t kLogs[kParityWords] = {19483, 41576, 9460, 52075, 9467, 41590, 19504, 28};
  Remainder g;
  for (int i = 0; i < kParityWords; ++i) g[i] = f.exp[kLogs[i]];
  return g;
}

Remainder MulX(const Galois16& f, const Remainder& g, const Remainder& r) {
  Remainder out;
  for (int i = 0; i < kParityWords; ++i)
    out[i] = (i + 1 < kParityWords ? r[i + 1] : 0) ^ f.Mul(r[0], g[i]);
  return out;
}

// The inverse of MulX: the constant term of x * r comes from r's lead alone.
Remainder DivX(const Galois16& f, const Remainder& g, const Remainder& r) {
  Remainder out;
  out[0] = f.Div(r[kParityWords - 1], g[kParityWords - 1]);
  for (int i = 1; i < kParityWords; ++i) out[i] = r[i - 1] ^ f.Mul(out[0], g[i - 1]);
  return out;
}

void AddTerm(const Galois16& f, uint16_t d, const Remainder& power, Remainder* r) {
  for (int i = 0; i < kParityWords; ++i) (*r)[i] ^= f.Mul(d, power[i]);
}

struct Shifter {
  const Galois16& f = Galois16::Instance();
  Remainder g, x8, xn7;  // x^8 and x^(n+7) modulo the generator
  const ParityEncoder& parity;
  const DiscCrc& crc;

  Shifter(const ParityEncoder& p, const DiscCrc& c) : parity(p), crc(c) {
    g = Generator(f);
    x8 = g;
    xn7 = x8;
    for (uint32_t i = 8; i < p.layout().strideCount + 7; ++i) xn7 = MulX(f, g, xn7);
  }

  uint16_t Word(uint64_t row, uint32_t column) const {
    return crc.KeptWord(row * kStride + column).value_or(0);
  }

  // The pressing's column for the rip's column c.
  Remainder Column(uint32_t c, int offset) const {
    Remainder r;
    std::copy_n(parity.Words().begin() + size_t(c) * kParityWords, kParityWords, r.begin());
    const int64_t moved = int64_t(c) + 2 * offset;
    const uint32_t n = parity.layout().strideCount;
    if (moved >= kStride) {  // the pressing's rows 1..n are the rip's rows 0..n-1
      AddTerm(f, Word(n, c), x8, &r);
      r = DivX(f, g, r);
      AddTerm(f, Word(0, c), xn7, &r);
    } else if (moved < 0) {  // the pressing's rows 1..n are the rip's rows 2..n+1
      AddTerm(f, Word(1, c), xn7, &r);
      r = MulX(f, g, r);
      AddTerm(f, Word(n + 1, c), x8, &r);
    }
    return r;
  }

  static uint32_t Target(uint32_t c, int offset) {
    return uint32_t(((int64_t(c) + 2 * offset) % kStride + kStride) % kStride);
  }
};

}  // namespace

std::vector<uint16_t> ShiftedParity(const ParityEncoder& parity, const DiscCrc& crc, int offset) {
  if (offset == 0) return parity.Words();
  const Shifter shifter(parity, crc);
  std::vector<uint16_t> shifted(parity.Words().size());
  for (uint32_t c = 0; c < uint32_t(kStride); ++c) {
    const Remainder r = shifter.Column(c, offset);
    std::copy(r.begin(), r.end(),
              shifted.begin() + size_t(Shifter::Target(c, offset)) * kParityWords);
  }
  return shifted;
}

std::optional<int> FindParityOffset(const ParityEncoder& parity, const DiscCrc& crc,
                                    const QByteArray& head) {
  if (head.size() < 2 * kParityWords || !parity.Complete() || !crc.Complete()) return std::nullopt;
  Remainder want;
  for (int i = 0; i < kParityWords; ++i)
    want[i] = uint16_t(uint8_t(head[2 * i]) | (uint8_t(head[2 * i + 1]) << 8));
  const Shifter shifter(parity, crc);
  std::optional<int> best;
  int bestErrors = kMaxHeadErrors + 1;
  for (int distance = 0; distance <= kMaxOffset && bestErrors > 0; ++distance) {
    for (int offset : {distance, -distance}) {
      // The rip's column that lands on the pressing's column 0.
      Remainder delta = shifter.Column(Shifter::Target(0, -offset), offset);
      for (int i = 0; i < kParityWords; ++i) delta[i] ^= want[i];
      const int errors = ColumnErrors(parity.layout(), delta.data(), kMaxHeadErrors);
      if (errors >= 0 && errors < bestErrors) {
        best = offset;
        bestErrors = errors;
      }
      if (distance == 0 || bestErrors == 0) break;
    }
  }
  return best;
}

void ShiftFixes(int offset, RepairPlan* plan) {
  for (WordFix& fix : plan->fixes) fix.word = uint64_t(int64_t(fix.word) - 2 * offset);
}

}  // namespace qm::ctdb
