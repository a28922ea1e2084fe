// The 50/15 us de-emphasis filter: undoes the treble boost of a CD track recorded with
// pre-emphasis (the pre-emphasis flag of its TOC entry), for formats that store the sound rather
// than the disc's samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::encoders {

// A first-order shelf from the analogue time constants 50 us (pole, 3183 Hz) and 15 us (zero,
// 10610 Hz) by the matched z-transform, with unity gain at DC: -10.5 dB at the top. Within
// 0.1 dB of the analogue curve up to 10 kHz, 0.4 dB at 20 kHz (44100 Hz sampling).
class Deemphasis {
 public:
  explicit Deemphasis(double sampleRate = 44100.0);

  // Filters interleaved 16-bit stereo samples in place, rounded and clipped to 16 bits. The
  // filter's state carries over from one call to the next, so a track may come in blocks.
  void Process(int16_t* samples, size_t frames);

 private:
  double m_b0, m_b1, m_a1;
  double m_lastIn[2] = {0, 0};
  double m_lastOut[2] = {0, 0};
};

}  // namespace qm::encoders
