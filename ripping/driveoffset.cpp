/*
 * Looks up a physical drive's read offset by its model description and turns the choice into a
 * setting with log lines.
 */
#include "driveoffset.h"

#include "drivehold.h"
#include "readoffsets.h"

namespace qm::ripping {

DriveOffsetSetting ChooseDriveOffset(DWORD drive, bool online) {
  DriveOffsetSetting setting;
  // Anything else keeps the defaults: offset 0, source Image, nothing logged.
  if (!IsPhysicalDrive(drive)) return setting;
  const QString model = QString::fromUtf8(BASS_CD_GetDriveDescription(drive));
  const verify::ReadOffsetChoice choice =
      verify::ChooseReadOffset(model, settings::SavedDriveReadOffset(model), online);
  setting.offset = choice.offset;
  setting.source = choice.source;
  setting.logLines << choice.note;
  setting.warning = choice.warning;
  if (!choice.warning.isEmpty()) setting.logLines << QStringLiteral("Warning: ") + choice.warning;
  return setting;
}

}  // namespace qm::ripping
