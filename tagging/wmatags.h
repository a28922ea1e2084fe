// The texts of the WMA tag boxes, with the disc's values where a box still shows its placeholder.
#pragma once

#include <QString>

#include "discmetadata.h"

namespace qm::tagging {

// The placeholder of each of the eight boxes: its own label, as a first run shows them.
QString WmaTagPlaceholder(int box);

// The text written for box `box` (0-7) of track `number`: what the user typed, kept as it is;
// where the box still holds its placeholder, the disc's value for it instead (title, artist,
// album, genre, year), or nothing when the disc has none, so no label is written as a value.
QString WmaTagText(int box, const QString& boxText, const metadata::DiscMetadata& disc, int number);

}  // namespace qm::tagging
