// Sample arithmetic of the mixer.
#pragma once

#include <cstdint>
#include <vector>

#include "stream.h"

namespace qm::engine {

// Adds 16-bit little-endian stereo frames, scaled per side, to the mix.
void AddScaled(std::vector<int32_t>& mix, const uint8_t* pcm, size_t bytes, Gains gains);
// The mix as 16-bit samples, clipped at full scale.
void ClipTo16(const std::vector<int32_t>& mix, std::vector<int16_t>& out);

}  // namespace qm::engine
