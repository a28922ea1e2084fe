// Arithmetic in GF(2^16) with the field polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B) and 2 as
// the primitive element, the field of the database's parity (CUETools.Parity's Galois16).
#pragma once

#include <cstdint>

namespace qm::ctdb {

constexpr int kFieldOrder = 65535;  // elements of the multiplicative group

struct Galois16 {
  // exp[i] = 2^i for i in 0..2*kFieldOrder: a sum of two logarithms needs no reduction.
  uint16_t exp[2 * kFieldOrder + 1];
  uint16_t log[65536];  // log[0] is unused

  static const Galois16& Instance();

  uint16_t Mul(uint16_t a, uint16_t b) const { return a && b ? exp[log[a] + log[b]] : 0; }
  uint16_t Div(uint16_t a, uint16_t b) const {  // b != 0
    return a ? exp[log[a] + kFieldOrder - log[b]] : 0;
  }
  // 2^n for any n >= 0.
  uint16_t Pow2(uint64_t n) const { return exp[n % kFieldOrder]; }
};

}  // namespace qm::ctdb
