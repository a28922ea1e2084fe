#include "storedsettings.h"

#include "cregister.h"
#include "defaults.h"
#include "regstore.h"
#include "settingslog.h"
#include "settingvalues.h"

namespace qm::settings {
namespace {

class Reader {
 public:
  QString Text(const QString& name, const QString& fallback) {
    return m_register.REGGetSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, name, fallback);
  }

  // Keeps `field` when the stored text is no index or lies outside low..high.
  void Index(const QString& name, int& field, int low = -1, int high = INT16_MAX) {
    QString error;
    const std::optional<int16_t> index = ToIndex(name, Text(name, QString::number(field)), &error);
    if (index && *index >= low && *index <= high) {
      field = *index;
      return;
    }
    qCWarning(lcSettings).noquote()
        << (index ? QStringLiteral("\"%1\" is out of range").arg(name) : error)
        << "; the default is used";
  }

  void Flag(const QString& name, bool& field) {
    QString error;
    const std::optional<bool> flag = ToFlag(name, Text(name, QStringLiteral("1")), &error);
    if (flag)
      field = *flag;
    else
      qCWarning(lcSettings).noquote() << error << "; the default is used";
  }

 private:
  CRegister m_register;
};

}  // namespace

StoredSettings ReadStoredSettings() {
  const reg::StoreSnapshot snapshot(reg::HKEY_LOCAL_MACHINE);  // one read for all the values
  StoredSettings s;
  Reader read;
  s.extractPath = read.Text(kExtractPathValue, DefaultExtractPath());
  read.Index(kFileFormatValue, s.fileFormat, 0, kFormatCount - 1);
  read.Flag(kOggCbrCheckValue, s.oggCbr);
  read.Index(kOggCbrBitrateValue, s.oggCbrIndex);
  read.Index(kOggVbrBitrateValue, s.oggVbrIndex);
  read.Flag(kMp3CbrCheckValue, s.mp3Cbr);
  read.Index(kMp3CbrBitrateValue, s.mp3CbrIndex);
  read.Index(kMp3VbrBitrateValue, s.mp3VbrIndex);
  read.Index(kWmaBitrateValue, s.wmaIndex);
  for (int i = 0; i < kWmaTagCount; ++i) s.wmaTags[i] = read.Text(WmaTagValue(i), s.wmaTags[i]);
  read.Index(kDriveIndexValue, s.driveIndex);
  return s;
}

}  // namespace qm::settings
