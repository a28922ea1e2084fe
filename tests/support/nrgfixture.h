// Writes small NRG images for the tests: a "NER5" footer over CUEX, DAOX, SINF, MTYP and END!
// chunks, audio tracks only, in disc-at-once layout (a 150-sector lead-in gap, then the tracks).
#pragma once

#include <cstdint>
#include <vector>

namespace qm::test {

// An image of audio tracks with the given sector counts. `audio` is the tracks' PCM in disc order
// (16-bit little-endian stereo), stored after the lead-in gap; when it is empty the image holds
// only a few bytes before its chunks (enough for tests that never read a sector).
std::vector<uint8_t> NrgImage(const std::vector<uint32_t>& sectors,
                              const std::vector<uint8_t>& audio);

}  // namespace qm::test
