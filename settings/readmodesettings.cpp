/*
 * Keeps the read mode and speed as texts under the settings key, turning the speed into a number
 * and back.
 */
#include "readmodesettings.h"

#include "cregister.h"
#include "settingslog.h"
#include "settingvalues.h"

namespace qm::settings {

// The word is not checked against the known modes, so callers have to cope with any text.
QString SavedReadMode() {
  return CRegister()
      .REGGetSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, kReadModeValue, QString())
      .trimmed();
}

bool SaveReadMode(const QString& word) {
  return CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, kReadModeValue, word);
}

std::optional<int> SavedReadSpeed() {
  const QString text =
      CRegister().REGGetSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, kReadSpeedValue, QString());
  // Blank is what SaveReadSpeed writes for no speed, so it is sorted out before the conversion and
  // logs no warning.
  if (text.trimmed().isEmpty()) return std::nullopt;
  bool ok = false;
  const int speed = text.trimmed().toInt(&ok);
  // 0 is a valid speed; "-4" or "fast" is logged and counts as none saved.
  if (!ok || speed < 0) {
    qCWarning(lcSettings) << "the read speed is not a number:" << text;
    return std::nullopt;
  }
  return speed;
}

bool SaveReadSpeed(std::optional<int> speed) {
  return CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, kReadSpeedValue,
                                    speed ? QString::number(*speed) : QString());
}

}  // namespace qm::settings
