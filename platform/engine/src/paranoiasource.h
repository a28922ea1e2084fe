// Audio reads from a physical drive through libcdio-paranoia, which re-reads and compares to
// get every sample right.
#pragma once

#include <memory>
#include <string>

#include "cddrive.h"

namespace qm::engine {

// A reader of one audio track; null with an error code when the drive cannot be opened.
std::unique_ptr<SectorSource> OpenParanoiaSource(const std::string& device, const TrackEntry& track,
                                                 int* error);

}  // namespace qm::engine
