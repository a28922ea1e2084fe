// The progress of a parallel rip: a line per running track (bar and percent) and a summary line
// with the reader's and the encoders' speeds, redrawn in place on a terminal.
#pragma once

#include <string>
#include <vector>

#include "paralleljob.h"

namespace qm::cli {

// "Track 03 [#########.....................]  30%" per running track, then
// "Reading 24.0x  Encoding 3.2x real time".
std::vector<std::string> JobProgressLines(const ripping::JobProgress& progress);

// The speed of `bytes` of CD audio handled in `seconds`, as a multiple of real time.
double RealTimeMultiple(uint64_t bytes, double seconds);

// Draws lines on standard error in place of the ones drawn before.
class ProgressBlock {
 public:
  void Draw(const std::vector<std::string>& lines);
  // Removes the drawn lines, so that other output starts where they began.
  void Clear();

 private:
  int m_shown = 0;
};

}  // namespace qm::cli
