/*
 * Looks up and stores a drive model's read offset as a decimal text. Saving and reading both turn
 * the model into a value name through ValueName, so they meet at the same value.
 */
#include "readoffsets.h"

#include "cregister.h"
#include "settingslog.h"
#include "settingvalues.h"

namespace qm::settings {

namespace {

QString Section() {
  return kSettingsKey + QStringLiteral("\\") + kReadOffsetsKey;
}

// A value name cannot hold the key separator.
QString ValueName(const QString& model) {
  // "X\Y " becomes "X/Y", so models that differ only in this way share one offset.
  QString name = model.trimmed();
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return name;
}

}  // namespace

// A saved 0 and no saved offset look alike here; SavedDriveReadOffset tells them apart.
int DriveReadOffset(const QString& model) {
  return SavedDriveReadOffset(model).value_or(0);
}

std::optional<int> SavedDriveReadOffset(const QString& model) {
  // An empty name would address the key's default value instead of a model's.
  if (ValueName(model).isEmpty()) return std::nullopt;
  const QString text =
      CRegister().REGGetSetting(reg::HKEY_LOCAL_MACHINE, Section(), ValueName(model), QString());
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  // Negative offsets are accepted: "-24" gives -24.
  const int samples = text.trimmed().toInt(&ok);
  if (!ok) qCWarning(lcSettings) << "read offset of" << model << "is not a number:" << text;
  return ok ? std::optional<int>(samples) : std::nullopt;
}

bool SaveDriveReadOffset(const QString& model, int samples, QString* error) {
  // The reason is written without a null check, so error must point to a string; it is left
  // untouched on success.
  if (ValueName(model).isEmpty()) {
    *error = QStringLiteral("the drive has no model name");
    return false;
  }
  if (CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, Section(), ValueName(model),
                                 QString::number(samples)))
    return true;
  *error = QStringLiteral("the read offset could not be saved");
  return false;
}

}  // namespace qm::settings
