// The disc ids of a generated disc, recomputed from the fixture's layout: tracks back to back
// from sector 0, as the tests' database serves them.
#pragma once

#include <algorithm>

#include "discfixture.h"
#include "discids.h"

namespace qm::test {

inline qm::verify::DiscIds IdsOf(const qm::test::FixtureDisc& disc) {
  qm::verify::DiscIds ids;
  uint32_t start = 0, digits = 0, place = 0;
  for (const auto& t : disc.tracks) {
    start += t.pregapSectors;
    for (uint32_t s = (start + 150) / 75; s > 0; s /= 10) digits += s % 10;
    if (!t.data) {
      ++place;
      ids.id1 += start;
      ids.id2 += std::max<uint32_t>(start, 1) * place;
    }
    start += t.sectors;
  }
  ids.audioTracks = int(place);
  ids.id1 += start;
  ids.id2 += start * (place + 1);
  const uint32_t first = disc.tracks[0].pregapSectors;
  ids.cddb = (digits % 255) << 24 | ((start + 150) / 75 - (first + 150) / 75) << 8 |
             uint32_t(disc.tracks.size());
  return ids;
}

}  // namespace qm::test
