// Placeholder until the drive list lands: no drives.
#include "cddrive.h"

namespace qm::engine {

CdDrive* GetDrive(DWORD) { return nullptr; }

}  // namespace qm::engine
