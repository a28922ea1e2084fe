// A plain reference of the track checksums, written from the scheme's definition for the tests:
// bit-by-bit CRC32 and the AccurateRip sums as their definition reads, one sample at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qm::test {

struct ReferenceSums {
  uint32_t crc = 0, v1 = 0, v2 = 0, frame450 = 0;
  uint16_t peak = 0;
};

// Reflected polynomial 0xEDB88320, initial and final value all ones.
inline uint32_t ReferenceCrc(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

// Each stereo sample (left in the low half) times its 1-based position in the track; v1 keeps
// the low 32 bits of the sum of products, v2 adds the high halves of the products. The first
// track leaves out positions below 2940, the last track its last 2940 positions. The sector-450
// sum weights the 588 samples of the track's sector 450 by 1..588.
inline ReferenceSums ComputeReference(const std::vector<uint8_t>& pcm, bool first, bool last) {
  ReferenceSums r;
  r.crc = ReferenceCrc(pcm);
  const uint64_t n = pcm.size() / 4;
  const uint64_t lo = first ? 2940 : 1;
  const uint64_t hi = last ? (n >= 2940 ? n - 2940 : 0) : n;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t* p = &pcm[i * 4];
    const uint32_t left = p[0] | p[1] << 8, right = p[2] | p[3] << 8;
    const uint32_t sample = left | right << 16;
    r.peak = std::max<uint16_t>(r.peak, std::abs(int16_t(left)));
    r.peak = std::max<uint16_t>(r.peak, std::abs(int16_t(right)));
    const uint64_t pos = i + 1;
    if (pos >= lo && pos <= hi) {
      const uint64_t product = uint64_t{sample} * pos;
      r.v1 += uint32_t(product);
      r.v2 += uint32_t(product) + uint32_t(product >> 32);
    }
    if (i >= 450 * 588 && i < 451 * 588 && n >= 451 * 588)
      r.frame450 += sample * uint32_t(i - 450 * 588 + 1);
  }
  return r;
}

// The sector-450 sum of the track's samples shifted by `offset` (sector 450 of a pressing whose
// samples appear `offset` samples later in this track), straight from the definition.
inline uint32_t ReferenceFrame450At(const std::vector<uint8_t>& pcm, int offset) {
  uint32_t sum = 0;
  for (int64_t k = 1; k <= 588; ++k) {
    const int64_t i = 450 * 588 + offset + k - 1;  // 0-based sample
    const uint8_t* p = &pcm[size_t(i) * 4];
    const uint32_t sample = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    sum += sample * uint32_t(k);
  }
  return sum;
}

}  // namespace qm::test
