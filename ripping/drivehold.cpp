/*
 * Judges a drive physical when its engine name starts with /dev/.
 */
#include "drivehold.h"

#include <QString>

namespace qm::ripping {

bool IsPhysicalDrive(DWORD drive) {
  return QString::fromUtf8(BASS_CD_GetDriveName(drive)).startsWith(QLatin1String("/dev/"));
}

}  // namespace qm::ripping
