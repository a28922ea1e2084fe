#include "shiftedsums.h"

#include <algorithm>

#include "trackchecksums.h"

namespace qm::verify {

ShiftedTrackSums::ShiftedTrackSums(uint64_t totalSamples, bool firstTrack, bool lastTrack,
                                   const std::vector<int>& shifts)
    : m_from(firstTrack ? kEdgeSkipSamples : 1),
      m_to(static_cast<int64_t>(
          lastTrack ? (totalSamples > kEdgeSkipSamples ? totalSamples - kEdgeSkipSamples : 0)
                    : totalSamples)) {
  for (int shift : shifts) m_sums.push_back({shift});
}

// Each sample of the rip at position j is the pressing's sample at k = j - shift, weighted by k
// when the track's checksums weigh that position, as TrackChecksums weighs the rip's own.
void ShiftedTrackSums::Add(int64_t position, const uint8_t* pcm, size_t count) {
  for (Sums& s : m_sums) {
    const int64_t first = std::max<int64_t>(position, m_from + s.shift);
    const int64_t last = std::min<int64_t>(position + int64_t(count) - 1, m_to + s.shift);
    uint32_t v1 = s.v1, hi = s.hi;
    for (int64_t j = first; j <= last; ++j) {
      const uint8_t* p = pcm + (j - position) * 4;
      const uint32_t sample = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
      const uint64_t product = uint64_t(sample) * uint64_t(j - s.shift);
      v1 += static_cast<uint32_t>(product);
      hi += static_cast<uint32_t>(product >> 32);
    }
    s.v1 = v1;
    s.hi = hi;
  }
}

std::vector<ShiftedSum> ShiftedTrackSums::Values() const {
  std::vector<ShiftedSum> values;
  for (const Sums& s : m_sums) values.push_back({s.shift, s.v1, s.v1 + s.hi});
  return values;
}

}  // namespace qm::verify
