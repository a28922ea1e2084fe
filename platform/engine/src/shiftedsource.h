// Read offsets: each drive's offset in samples, and a track reader that applies one by reading
// across the track's boundaries, with silence where the disc has no audio.
#pragma once

#include <memory>
#include <vector>

#include "cddrive.h"

namespace qm::engine {

constexpr uint32_t kSampleBytes = 4;  // one 16-bit stereo sample

int ReadOffset(DWORD drive);
bool SetReadOffset(DWORD drive, int samples);
void ResetReadOffsets();

// Sector k of the returned reader holds the disc's bytes from
// (toc[track].firstLsn + k) * 2352 + offsetSamples * 4, for the track's length. The neighbouring
// tracks, and the area before track 1, are opened from `drive` when the offset reaches into them.
// `track` may be kHiddenTrack, the area before track 1.
std::unique_ptr<SectorSource> OpenShiftedTrack(CdDrive& drive, std::vector<TrackEntry> toc,
                                               uint32_t track, int offsetSamples, int* error);

}  // namespace qm::engine
