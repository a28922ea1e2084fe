// The library fields of a track in Vorbis comment names, as the MusicBrainz tagger writes them:
// the release's ids, label, catalog number and barcode, the ISRC, the disc id, the AccurateRip
// result and the gains. Each format's writer renames them to its own frames or attributes.
#pragma once

#include "discmetadata.h"
#include "tagwriter.h"
#include "trackfacts.h"

namespace qm::tagging {

// Which gains: ReplayGain 2.0 texts, or the Opus header's R128 integers (an Opus player ignores
// ReplayGain fields and applies R128_* on top of the header's output gain, which stays 0).
enum class GainFields { ReplayGain, R128 };

// Fields without a value are left out; MUSICBRAINZ_ALBUMARTISTID repeats, one per artist.
TagList LibraryTags(const metadata::DiscMetadata& disc, int number, const TrackFacts& facts,
                    GainFields gains);

}  // namespace qm::tagging
