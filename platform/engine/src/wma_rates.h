// The bitrates the WMA encoder really takes.
#pragma once

#include <vector>

#include "bass.h"

namespace qm::engine {

// Rates tried on the encoder, in bits per second, ascending.
const std::vector<DWORD>& WmaCandidateRates();

// The candidate rates that the encoder accepts for stereo at `freq`, ascending and ended by 0;
// computed once per frequency (thread-safe), and kept, so the pointer stays valid. Just the 0
// when no rate is accepted.
const DWORD* AcceptedWmaRates(DWORD freq);

}  // namespace qm::engine
