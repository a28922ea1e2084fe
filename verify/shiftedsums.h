// A track's AccurateRip checksums as another pressing of the disc holds them: the pressing's
// samples appear `shift` samples later in this rip (earlier when negative), so its position k of
// the track is this rip's position k + shift. Summed from the rip's own samples as they are read,
// with the neighbouring tracks' edges for the positions a shift takes past the track's ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::verify {

struct ShiftedSum {
  int shift = 0;
  uint32_t arV1 = 0;
  uint32_t arV2 = 0;
};

class ShiftedTrackSums {
 public:
  // The track's length in stereo samples and whether it is the first or the last audio track
  // (whose checksums skip their outer five sectors), and the shifts to sum it at.
  ShiftedTrackSums(uint64_t totalSamples, bool firstTrack, bool lastTrack,
                   const std::vector<int>& shifts);

  // `count` stereo samples (16-bit little-endian) at the track's positions `position`,
  // `position` + 1, ... (1-based; 0 and below are the previous track's last samples, past the
  // track's length the next track's first ones).
  void Add(int64_t position, const uint8_t* pcm, size_t count);

  std::vector<ShiftedSum> Values() const;

 private:
  struct Sums {
    int shift;
    uint32_t v1 = 0;
    uint32_t hi = 0;
  };
  int64_t m_from;  // the first and last positions the track's checksums weigh
  int64_t m_to;
  std::vector<Sums> m_sums;
};

}  // namespace qm::verify
