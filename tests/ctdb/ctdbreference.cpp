/*
 * Makes repeatable noise audio and works out the CRC and parity expected of it, sharing no code
 * with the classes under test. Both sums start from a DiscAudio: the CRC runs over its bytes, the
 * parity over its words, column by column, with GfMul for the field arithmetic. Nothing is kept
 * between calls.
 */
#include "ctdbreference.h"

#include <random>

namespace qm::test {

namespace {

constexpr uint64_t kStride = 11760;
constexpr int kNpar = 8;

}  // namespace

std::vector<uint8_t> DiscAudio::Bytes() const {
  std::vector<uint8_t> bytes;
  bytes.reserve(words.size() * 2);
  for (uint16_t w : words) {
    bytes.push_back(uint8_t(w & 0xff));
    bytes.push_back(uint8_t(w >> 8));
  }
  return bytes;
}

DiscAudio NoiseDisc(uint64_t samples, uint32_t seed) {
  std::mt19937 random(seed);
  DiscAudio audio;
  audio.words.resize(samples * 2);
  // The raw generator output is fixed by the standard for a given seed; a distribution's could
  // differ between libraries.
  for (uint16_t& w : audio.words) w = uint16_t(random());
  return audio;
}

uint32_t BitwiseCrc32(const uint8_t* data, size_t bytes) {
  uint32_t crc = 0xffffffff;
  for (size_t i = 0; i < bytes; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xedb88320 : 0);
  }
  return ~crc;
}

uint32_t ReferenceDiscCrc(const DiscAudio& audio, int offset) {
  const int64_t samples = int64_t(audio.Samples());
  // Nothing checks the range here: the offset must keep both ends inside the audio, so at most
  // 5880 either way.
  const int64_t first = 5880 - offset;
  const int64_t last = samples - 5880 - samples % 5880 - offset;
  const std::vector<uint8_t> bytes = audio.Bytes();
  return BitwiseCrc32(bytes.data() + 4 * first, size_t(4 * (last - first)));
}

uint16_t GfMul(uint16_t a, uint16_t b) {
  uint32_t x = a, product = 0;
  for (; b; b >>= 1) {
    if (b & 1) product ^= x;
    x <<= 1;
    // Brings bit 16 back into the field: 0x8000 times 2 becomes 0x10000, then 0x100B.
    if (x & 0x10000) x ^= 0x1100B;
  }
  return uint16_t(product);
}

std::vector<uint16_t> ReferenceParity(const DiscAudio& audio) {
  // The generator, highest degree first: g[0] = 1.
  std::vector<uint16_t> g{1};
  uint16_t root = 1;
  for (int i = 0; i < kNpar; ++i, root = GfMul(root, 2)) {
    std::vector<uint16_t> next(g.size() + 1, 0);
    for (size_t j = 0; j < g.size(); ++j) {
      // Multiplies by (x - root), where minus is XOR: {1, 1} with root 2 gives {1, 3, 2}.
      next[j] ^= g[j];
      next[j + 1] ^= GfMul(g[j], root);
    }
    g = next;
  }
  // Leaves out the first and last whole rows; the audio needs at least two.
  const uint64_t rows = audio.words.size() / kStride - 2;
  std::vector<uint16_t> parity(kStride * kNpar);
  for (uint64_t column = 0; column < kStride; ++column) {
    // The dividend: the column's data then eight zeros; reduce it to its last eight words.
    std::vector<uint16_t> r;
    for (uint64_t row = 1; row <= rows; ++row) r.push_back(audio.words[row * kStride + column]);
    r.resize(r.size() + kNpar, 0);
    for (size_t i = 0; i + kNpar < r.size(); ++i) {
      const uint16_t lead = r[i];
      if (lead == 0) continue;
      for (int j = 0; j <= kNpar; ++j) r[i + j] ^= GfMul(lead, g[j]);
    }
    for (int j = 0; j < kNpar; ++j) parity[column * kNpar + j] = r[r.size() - kNpar + j];
  }
  return parity;
}

}  // namespace qm::test
