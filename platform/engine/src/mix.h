// Sample arithmetic of the mixer.
#pragma once

#include <cstdint>
#include <vector>

#include "stream.h"

namespace qm::engine {

// Adds 16-bit little-endian stereo frames, scaled per side, to the mix.
void AddScaled(std::vector<int32_t>& mix, const uint8_t* pcm, size_t bytes, Gains gains);
// The peaks (0 to 32768) of 16-bit stereo frames as heard with these gains.
void PeakLevels(const uint8_t* pcm, size_t bytes, Gains gains, uint32_t* left, uint32_t* right);
// The mix as 16-bit samples, clipped at full scale.
void ClipTo16(const std::vector<int32_t>& mix, std::vector<int16_t>& out);

}  // namespace qm::engine
