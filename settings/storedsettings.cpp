/*
 * Fills a plain StoredSettings from the registry store, one value at a time, without failing as a
 * whole. The constructor puts in each format's default list positions, and ReadStoredSettings then
 * overwrites fields in place through Reader. Index and Flag leave a field as it was and log a
 * warning when its text cannot be used, so the defaults must be in place before the first read.
 */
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
    // The field's own value is the fallback text, so a missing entry goes through the same
    // conversion and range check as a stored one.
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
    // A missing value reads as "1", whatever the field holds; this agrees with the flags read here
    // because they all start out true.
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

StoredSettings::StoredSettings() {
  for (const OutputFormatInfo& spec : OutputFormats()) {
    StoredRates& r = rates[FormatIndex(spec.format)];
    r.cbrIndex = spec.cbrDefault;
    r.vbrIndex = spec.vbrDefault;
  }
}

StoredSettings ReadStoredSettings() {
  const reg::StoreSnapshot snapshot(reg::HKEY_LOCAL_MACHINE);  // one read for all the values
  StoredSettings s;
  Reader read;
  s.extractPath = read.Text(kExtractPathValue, DefaultExtractPath());
  // A stored -1, which the default bounds accept as no selection, is refused here, so fileFormat
  // stays 0 and remains a valid format index.
  read.Index(kFileFormatValue, s.fileFormat, 0, kOutputFormatCount - 1);
  auto readRates = [&](const OutputFormatInfo& spec) {
    StoredRates& r = s.rates[FormatIndex(spec.format)];
    if (spec.HasRateChoice()) read.Flag(RateChoiceValue(spec), r.cbr);
    read.Index(RateListValue(spec, true), r.cbrIndex);
    if (spec.HasRateChoice()) read.Index(RateListValue(spec, false), r.vbrIndex);
  };
  for (const OutputFormatInfo* spec : FormatsWithSavedRates(SettingRows::First)) readRates(*spec);
  for (int i = 0; i < kWmaTagCount; ++i) s.wmaTags[i] = read.Text(WmaTagValue(i), s.wmaTags[i]);
  read.Index(kDriveIndexValue, s.driveIndex);
  // The rows added since, in the window's order.
  read.Flag(kLookupOnlineValue, s.lookupOnline);
  for (const OutputFormatInfo* spec : FormatsWithSavedRates(SettingRows::Added)) readRates(*spec);
  s.fileNames = read.Text(kFileNamesValue, s.fileNames);
  read.Flag(kReplayGainValue, s.replayGain);
  return s;
}

}  // namespace qm::settings
