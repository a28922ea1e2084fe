// Repair from parity: the parity of the rip as it was read against the parity of a good copy of
// the disc. The code is linear, so their difference is the parity of the damage alone, and its
// syndromes locate the damaged words of each column (Berlekamp-Massey, then a Chien search) and
// give their values (Forney). Each column corrects up to four words; a column with more damage
// makes the whole disc "cannot be repaired", and nothing is changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ctdblayout.h"

namespace qm::ctdb {

struct WordFix {
  uint64_t word = 0;  // index of the 16-bit word in the disc's audio
  uint16_t mask = 0;  // the damaged word XOR mask is the good one
};

struct RepairPlan {
  bool repairable = false;
  std::vector<WordFix> fixes;  // in disc order; empty when repairable and nothing differs
  int damagedColumns = 0;

  // Stereo samples with at least one damaged word.
  uint64_t DifferingSamples() const;
  // Corrects `bytes` of the disc's PCM that start at byte `firstByte` of the audio.
  void Apply(uint64_t firstByte, uint8_t* pcm, size_t bytes) const;
};

// How many words of one column differ given the difference of its two parities (kParityWords
// words), or -1 beyond the parity's power or beyond maxErrors.
int ColumnErrors(const Layout& layout, const uint16_t* delta, int maxErrors = kParityWords / 2);

// `computed` is the parity of the rip, `stored` that of the good copy (kParityWords per column).
RepairPlan PlanRepair(const Layout& layout, const std::vector<uint16_t>& computed,
                      const std::vector<uint16_t>& stored);

}  // namespace qm::ctdb
