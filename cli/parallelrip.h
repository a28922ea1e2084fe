// quillmere-rip's rip with several encoders at once: one thread reads the drive in track order,
// up to `jobs` tracks are encoded side by side.
#pragma once

#include <cstddef>
#include <optional>

#include "cliripcontext.h"
#include "trackloop.h"

namespace qm::cli {

// Rips the context's tracks as RunTrackLoop does, to the same files under the same names, with
// the same tags, lines and proof (its checksums summed by the reader, in track order), while up
// to `jobs` encoders run; at most `bufferBytes` of PCM wait between the reader and them.
// Nothing, before anything is done, when the format cannot be set up for encoders on several
// threads: the caller rips one track at a time instead, which reports why.
std::optional<ripping::JobSummary> RunParallelRip(CliRipContext& ctx, int jobs, size_t bufferBytes);

}  // namespace qm::cli
