// The engine's drive list beyond GetDrive (cddrive.h): adding images, forgetting every drive, and
// the per-drive buffer that BASS_CD_GetID hands out.
#pragma once

#include <string>

#include "bass.h"

namespace qm::engine {

// Adds a disc image as a virtual drive after the others. Returns its index.
DWORD AddImageDrive(const std::string& path);

// Forgets every drive; the next call enumerates them again.
void ResetDriveList();

// Keeps `block` for the drive and returns its address, valid until the next call for the same
// drive or a reset. Null when the index is past the last drive.
const char* KeepIdBlock(DWORD index, std::string block);

}  // namespace qm::engine
