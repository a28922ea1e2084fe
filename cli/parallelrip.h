// quillmere-rip's rip with several encoders at once: one thread reads the drive, up to `jobs`
// tracks are encoded side by side.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "disc.h"
#include "ripcontext.h"

namespace qm::cli {

struct ParallelRipRequest {
  DWORD drive = 0;
  QString folder;
  ripping::RipFormat format;
  bool tags = true;
  std::array<QString, 8> tagTexts;
  std::vector<DiscTrack> tracks;  // the tracks to rip, in order
  int jobs = 2;
  size_t bufferBytes = size_t{64} << 20;
};

// Rips the tracks and prints what the one-track-at-a-time rip prints; the exit status. Nothing
// when the format cannot be set up for encoders on several threads (the caller rips one track
// at a time instead, which reports why).
std::optional<int> RunParallelRip(const ParallelRipRequest& request);

}  // namespace qm::cli
