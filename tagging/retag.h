// Tags written into a track file that is in place already (a job that knows the album's loudness
// only when its last track is done): a copy beside it is tagged, flushed and renamed over it, so
// a failure at any step leaves the file as it was.
#pragma once

#include <QString>

#include "discmetadata.h"
#include "trackfacts.h"

namespace qm::tagging {

// True when the file takes no tags or its tags were replaced; false with `error` set, the file
// untouched and no temporary file left behind.
bool RetagFinishedFile(const QString& path, const metadata::DiscMetadata& disc, int number,
                       const TrackFacts& facts, QString* error);

}  // namespace qm::tagging
