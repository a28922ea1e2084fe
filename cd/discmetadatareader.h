// Reads the metadata record of the disc in a drive: its tracks and what its CD-TEXT says.
#pragma once

#include <QString>

#include "bass.h"
#include "discmetadata.h"

namespace qm::cd {

// The record of the disc in `drive`: every track with its number and whether it holds audio,
// and the CD-TEXT titles and performers. A disc without CD-TEXT, or with a block the CD-TEXT
// reader refuses, gives numbers only; `warning` (optional) then says why the text was not used.
// An empty record when no disc can be read.
metadata::DiscMetadata ReadDiscMetadata(DWORD drive, QString* warning = nullptr);

}  // namespace qm::cd
