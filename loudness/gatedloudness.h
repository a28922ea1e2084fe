// The integrated loudness of ITU-R BS.1770 for CD audio (16-bit stereo at 44100 Hz): each
// channel K-weighted, the mean square of both summed over 400 ms blocks that overlap by 300 ms,
// the blocks below -70 LUFS dropped, then those more than 10 LU below the mean of the rest. The
// figures agree with libebur128's, whose filter and gates these are; the library filters one
// sample at a time through state it keeps in memory, at about a quarter of this one's speed, and
// a rip runs it beside every encoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm::loudness {

class GatingBlocks {
 public:
  // `frames` whole frames of interleaved left/right samples.
  void Feed(const int16_t* samples, size_t frames);
  // The mean square (K-weighted, both channels summed) of every block above the absolute gate.
  const std::vector<double>& Energies() const { return m_blocks; }

 private:
  void EndSegment();

  struct Filter {
    double v1 = 0, v2 = 0, v3 = 0, v4 = 0;  // the direct-form state, latest first
  };
  std::array<Filter, 2> m_filters;
  double m_sum = 0;                // the current 100 ms segment's sum of squares
  size_t m_inSegment = 0;          // its frames so far
  std::array<double, 4> m_last{};  // the last four segments' sums, oldest first
  size_t m_segments = 0;
  std::vector<double> m_blocks;
};

// The loudness in LUFS over the blocks of all `tracks` together, gated as one programme; nullopt
// when the absolute gate leaves no block (silence, or less than 400 ms of audio).
std::optional<double> IntegratedLufs(const std::vector<const GatingBlocks*>& tracks);

}  // namespace qm::loudness
