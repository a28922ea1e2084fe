// Audio reads of one track from a physical drive's disc reader (libcdio-paranoia), which
// re-reads and compares to get every sample right, or reads once in burst mode.
#pragma once

#include <memory>

#include "cddrive.h"
#include "discreader.h"

namespace qm::engine {

// A reader of one audio track through `reader`, which other tracks may share.
std::unique_ptr<SectorSource> OpenParanoiaSource(std::shared_ptr<DiscReader> reader,
                                                 const TrackEntry& track, DWORD mode);

}  // namespace qm::engine
