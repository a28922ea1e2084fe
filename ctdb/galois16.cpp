/*
 * Builds the shared exp and log tables once, on first use, by doubling x through all nonzero
 * elements.
 */
#include "galois16.h"

#include <memory>

namespace qm::ctdb {

namespace {

std::unique_ptr<Galois16> Build() {
  auto field = std::make_unique<Galois16>();
  uint32_t x = 1;
  for (int i = 0; i < kFieldOrder; ++i) {
    field->exp[i] = uint16_t(x);
    field->exp[i + kFieldOrder] = uint16_t(x);
    field->log[x] = uint16_t(i);
    x <<= 1;
    // Doubling 0x8000 gives 0x10000, which the polynomial reduces to 0x100B.
    if (x & 0x10000) x ^= 0x1100B;
  }
  field->exp[2 * kFieldOrder] = field->exp[0];
  field->log[0] = 0;
  return field;
}

}  // namespace

const Galois16& Galois16::Instance() {
  static const std::unique_ptr<Galois16> field = Build();
  return *field;
}

}  // namespace qm::ctdb
