// The checksums of one track of a drive, read whole at the drive's read offset, with nothing
// written: what checking a rip's files and finding a drive's offset read.
#pragma once

#include <QString>

#include "bass.h"
#include "discids.h"
#include "paralleljob.h"
#include "trackchecksums.h"

namespace qm::cli {

// Reads disc track `number` through the engine; false with the reason when it cannot be read
// to its end. An `observer` sees the track's PCM as a rip's observers do.
bool SumDriveTrack(DWORD drive, const verify::DiscToc& toc, int number,
                   verify::ChecksumValues* sums, QString* why,
                   ripping::PcmObserver* observer = nullptr);

}  // namespace qm::cli
