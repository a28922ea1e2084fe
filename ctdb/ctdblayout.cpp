#include "ctdblayout.h"

#include "galois16.h"

namespace qm::ctdb {

std::optional<Layout> Layout::ForSamples(uint64_t samples, QString* error) {
  Layout layout;
  layout.words = samples * 2;
  layout.lastStride = kStride + layout.words % kStride;
  const uint64_t rows = layout.words / kStride;
  // The lead-in row, the lead-out and two rows of shift room either side of the CRC's core.
  if (rows < 4) {
    if (error)
      *error = QStringLiteral("the disc is too short for the database (%1 samples)").arg(samples);
    return std::nullopt;
  }
  if (rows - 2 + kParityWords > uint64_t(kFieldOrder)) {
    if (error)
      *error = QStringLiteral("the disc is too long for the database (%1 samples)").arg(samples);
    return std::nullopt;
  }
  layout.strideCount = uint32_t(rows - 2);
  return layout;
}

}  // namespace qm::ctdb
