// The parity of this rip as a pressing at another offset would have it. A shift of o samples
// moves each word 2o places, so column c of the rip holds the words of the pressing's column
// (c + 2o) mod kStride: the same rows when the shift stays within the row, else one row later
// or earlier, and then the column's codeword loses one word at one end and gains the next at
// the other (both among the kept lead-in and lead-out words). Over GF(2^16)[x] modulo the
// generator that is a multiplication by x or by its inverse and two single terms, so no second
// read is needed. Fixes found against the pressing's parity move back by the same 2o words.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "disccrc.h"
#include "paritydecoder.h"
#include "parityencoder.h"

namespace qm::ctdb {

// Every column's parity (kParityWords each, as ParityEncoder::Words) re-aligned to `offset`
// (|offset| <= kMaxOffset; the meaning of DiscCrc::Crc's). Both sums must be complete.
std::vector<uint16_t> ShiftedParity(const ParityEncoder& parity, const DiscCrc& crc, int offset);

// The offset at which column 0 of the shifted parity is `head` (the start of an entry's parity:
// column 0's words as little-endian bytes), the nearest 0; else the one where they differ in the
// fewest words, three at most (a damaged rip); else nullopt. Four would let chance decide.
std::optional<int> FindParityOffset(const ParityEncoder& parity, const DiscCrc& crc,
                                    const QByteArray& head);

// A plan made against the shifted parity, moved back onto this rip's words.
void ShiftFixes(int offset, RepairPlan* plan);

}  // namespace qm::ctdb
