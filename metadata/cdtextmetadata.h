// The disc's metadata record built from what its CD-TEXT says.
#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <map>

#include "discmetadata.h"

namespace qm::metadata {

// audioTracks holds one entry per track of the disc in order (track i + 1 at index i): whether
// it carries audio. titles and performers are by track number, 0 standing for the disc, as the
// CD-TEXT reader gives them; both are empty for a disc without CD-TEXT. Values are trimmed, and a
// blank value counts as unknown; numbers outside the disc are ignored. Nothing is made up: a disc
// without CD-TEXT gives tracks with numbers only.
DiscMetadata FromCdText(const QVector<bool>& audioTracks, const std::map<int32_t, QString>& titles,
                        const std::map<int32_t, QString>& performers);

// The number of audio tracks, the total that tags give beside a track's number.
int AudioTrackCount(const DiscMetadata& disc);

}  // namespace qm::metadata
