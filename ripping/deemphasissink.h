// Pre-emphasised tracks in the formats that store the sound rather than the disc's samples:
// their PCM goes through the 50/15 us de-emphasis filter on its way to the encoder, so that
// they do not play with boosted treble. WAV and FLAC keep the disc's samples (and the flag).
#pragma once

#include <set>

#include "bass.h"
#include "outputformat.h"
#include "paralleljob.h"

namespace qm::ripping {

// The engine indexes of the drive's tracks recorded with pre-emphasis (their TOC's control bit).
std::set<int32_t> PreEmphasisedTracks(DWORD drive);

// Whether a format's files are de-emphasised: every lossy one.
bool StoresSound(OutputFormat format);

// The sinks of `sinks`, with the tracks of `tracks` (engine indexes) de-emphasised on the way.
SinkFactory WithDeemphasis(SinkFactory sinks, std::set<int32_t> tracks);

}  // namespace qm::ripping
