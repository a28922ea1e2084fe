// The read offset a rip of a drive reads at, chosen the same way for the window and quillmere-rip:
// a physical drive at its model's saved offset, else the AccurateRip drive list's, else 0 with a
// warning naming offset find; a disc image at 0.
#pragma once

#include <QString>
#include <QStringList>

#include "bass.h"
#include "driveoffsets.h"

namespace qm::ripping {

struct DriveOffsetSetting {
  int offset = 0;
  verify::OffsetSource source = verify::OffsetSource::Image;
  QStringList logLines;  // for the rip log, one note each
  QString warning;       // for standard error or the program's log; empty when nothing is wrong
};

// What the drive should read at; the drive list is fetched (once, then cached) only when
// `online`. Sets nothing on the drive.
DriveOffsetSetting ChooseDriveOffset(DWORD drive, bool online);

}  // namespace qm::ripping
