// The database's definitions worked out plainly for the tests: a bitwise CRC-32, carry-less
// multiplication in GF(2^16), the parity by long division, and generated disc audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::test {

// Stereo samples as 16-bit words, two a sample; the bytes are their little-endian form.
struct DiscAudio {
  std::vector<uint16_t> words;
  uint64_t Samples() const { return words.size() / 2; }
  std::vector<uint8_t> Bytes() const;
};

// `samples` stereo samples of noise from `seed`.
DiscAudio NoiseDisc(uint64_t samples, uint32_t seed);

// The CRC-32 of zip, bit by bit.
uint32_t BitwiseCrc32(const uint8_t* data, size_t bytes);

// The CRC of words [2 * (5880 - offset), 2 * (samples - 5880 - samples % 5880 - offset)).
uint32_t ReferenceDiscCrc(const DiscAudio& audio, int offset);

uint16_t GfMul(uint16_t a, uint16_t b);

// For each of the 11760 columns, the remainder of its rows 1..count (row 1 the highest degree)
// times x^8 by the product of (x - 2^i) for i = 0..7, 8 words a column, highest degree first.
std::vector<uint16_t> ReferenceParity(const DiscAudio& audio);

}  // namespace qm::test
