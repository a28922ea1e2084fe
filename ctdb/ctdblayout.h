// How the database cuts a disc's audio. The audio is a run of 16-bit words (left, right, left...)
// from the first audio sector to the audio lead-out. Word k belongs to row k / kStride and to
// column k % kStride. Every column is one Reed-Solomon codeword over GF(2^16) whose data are the
// column's words in rows 1..strideCount; row 0 (the lead-in) and the last lastStride words (the
// lead-out) stay outside the parity and the CRC so that a pressing at another offset still lines
// up (CUETools' CDRepair and AccurateRipVerify: stride 10 * 588 * 2, npar 8).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qm::ctdb {

constexpr int kSamplesPerSector = 588;
constexpr int kStride = 10 * kSamplesPerSector * 2;  // words in a row: ten sectors
constexpr int kStrideSamples = kStride / 2;          // the "stride" of the database's entries
constexpr int kParityWords = 8;                      // "npar": parity words per column
// The furthest shift (in stereo samples) the CRC and the parity are checked at: a column must
// not lose or gain more than one word to the lead-in or lead-out.
constexpr int kMaxOffset = kStrideSamples - 1;
// Parity of one disc: kParityWords words for each column, as the database stores it.
constexpr int kParityBytes = kStride * kParityWords * 2;

struct Layout {
  uint64_t words = 0;        // two per stereo sample
  uint64_t lastStride = 0;   // words of the lead-out: kStride + words % kStride
  uint32_t strideCount = 0;  // rows in the parity: words / kStride - 2

  uint64_t Samples() const { return words / 2; }
  uint64_t Bytes() const { return words * 2; }
  // Words [CrcBegin(o), CrcEnd(o)) are those the CRC covers at offset o.
  uint64_t CrcBegin(int offset) const { return kStride - 2 * int64_t(offset); }
  uint64_t CrcEnd(int offset) const { return words - lastStride - 2 * int64_t(offset); }
  // The degree of row `row`'s word in its column's codeword; the parity takes degrees 0..7.
  uint32_t Degree(uint32_t row) const { return strideCount - row + kParityWords; }

  // The layout of a disc of `samples` stereo samples, or nullopt with the reason when the disc
  // is too short for the scheme (under 40 sectors) or too long for the field.
  static std::optional<Layout> ForSamples(uint64_t samples, QString* error);
};

}  // namespace qm::ctdb
