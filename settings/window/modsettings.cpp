#include "modsettings.h"

#include "cregister.h"
#include "defaults.h"
#include "dialogservice.h"
#include "drivechooser.h"
#include "filenametemplate.h"
#include "formatpanel.h"
#include "moddialog.h"
#include "optionspanel.h"
#include "regstore.h"
#include "settingslog.h"
#include "settingvalues.h"

namespace qm::settings {
namespace {

// Reads the settings for one load pass and applies them; each Apply returns false when the value
// cannot be applied, and the first such reason is kept.
class Loader {
 public:
  explicit Loader(FormatPanel& format) : m_format(format) {}

  const QString& Error() const { return m_error; }

  bool ApplyFileFormat() {
    const QString text = Read(kFileFormatValue, QStringLiteral("0"));
    QString why;
    const std::optional<int16_t> index = ToIndex(kFileFormatValue, text, &why);
    if (!index) return Fail(why);
    const std::optional<OutputFormat> format = FormatAt(*index);
    if (!format)
      return Fail(
          QStringLiteral("The setting \"%1\" holds %2, but the formats are numbered 0 to %3.")
              .arg(kFileFormatValue)
              .arg(*index)
              .arg(kOutputFormatCount - 1));
    m_format.SelectFormat(*format);
    m_format.ShowSettingsOf(*format);  // also when the option was already selected
    return true;
  }

  std::optional<bool> ReadFlag(const QString& name) {
    QString why;
    const std::optional<bool> flag = ToFlag(name, Read(name, QStringLiteral("1")), &why);
    if (!flag) Fail(why);
    return flag;
  }

  // The bitrate settings of one format, in the order they are saved.
  bool ApplyRates(const OutputFormatInfo& spec) {
    if (spec.HasRateChoice()) {
      const std::optional<bool> cbr = ReadFlag(RateChoiceValue(spec));
      if (!cbr) return false;
      m_format.SetCbr(spec.format, *cbr);
    }
    if (!ApplyRatePosition(spec, true)) return false;
    return !spec.HasRateChoice() || ApplyRatePosition(spec, false);
  }

  // A stored list position, or -1 for none: empty, with the reason, when it is not one of the
  // `count` entries.
  std::optional<int16_t> ReadPosition(const QString& name, int fallback, int count) {
    QString why;
    const std::optional<int16_t> index = ToIndex(name, Read(name, QString::number(fallback)), &why);
    if (!index) {
      Fail(why);
      return std::nullopt;
    }
    if (*index < -1 || *index >= count) {
      Fail(QStringLiteral("The setting \"%1\" holds %2, but the list has %3 entries.")
               .arg(name)
               .arg(*index)
               .arg(count));
      return std::nullopt;
    }
    return index;
  }

  QString Read(const QString& name, const QString& fallback) {
    return m_register.REGGetSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, name, fallback);
  }

 private:
  bool ApplyRatePosition(const OutputFormatInfo& spec, bool cbr) {
    const std::optional<int16_t> position = ReadPosition(
        RateListValue(spec, cbr), spec.DefaultPosition(cbr), m_format.ListLength(spec.format, cbr));
    if (!position) return false;
    m_format.SetListPosition(spec.format, cbr, *position);
    return true;
  }

  bool Fail(const QString& reason) {
    if (m_error.isEmpty()) m_error = reason;
    return false;
  }

  CRegister m_register;
  FormatPanel& m_format;
  QString m_error;
};

// `driveMisfit` is set when the saved drive does not fit the list; the first drive is then chosen.
bool LoadFirstRows(Loader& load, FormatPanel& format, OptionsPanel& options, DriveChooser& drives,
                   bool* driveMisfit) {
  options.SetExtractFolder(load.Read(kExtractPathValue, DefaultExtractPath()));
  if (!load.ApplyFileFormat()) return false;
  for (const OutputFormatInfo* spec : FormatsWithSavedRates(SettingRows::First)) {
    if (!load.ApplyRates(*spec)) return false;
  }
  for (int i = 0; i < kWmaTagCount; ++i)
    format.SetWmaTag(i, load.Read(WmaTagValue(i), format.WmaTag(i)));
  // Last of these, because selecting a drive refreshes the drive panel and the track list.
  const std::optional<int16_t> drive = load.ReadPosition(kDriveIndexValue, 0, drives.EntryCount());
  if (!drive) {
    *driveMisfit = true;
    if (drives.EntryCount() > 0) drives.Choose(0);
    return false;
  }
  drives.Choose(*drive);
  return true;
}

// Each row on its own, whatever became of the rows before: a lookup turned off stays off when a
// drive index or a bitrate cannot be applied. The refreshed track list sends its lookup only on
// the next turn of the event loop, after this.
bool LoadAddedRows(Loader& load, FormatPanel& format, OptionsPanel& options) {
  bool all = true;
  if (const std::optional<bool> lookupOnline = load.ReadFlag(kLookupOnlineValue))
    options.SetLookupOnline(*lookupOnline);
  else
    all = false;
  for (const OutputFormatInfo* spec : FormatsWithSavedRates(SettingRows::Added))
    all = load.ApplyRates(*spec) && all;
  options.SetFileNames(
      load.Read(kFileNamesValue, QString::fromLatin1(metadata::kDefaultNameTemplate)));
  QString why;
  if (!metadata::CheckNameTemplate(options.FileNames(), &why)) {
    qCWarning(lcSettings).noquote() << "the saved file names cannot be used:" << why;
    options.SetFileNames(QString::fromLatin1(metadata::kDefaultNameTemplate));
  }
  if (const std::optional<bool> replayGain = load.ReadFlag(kReplayGainValue))
    format.SetReplayGain(*replayGain);
  else
    all = false;
  return all;
}

// Writes the settings for one save pass, remembering the first failure.
class Saver {
 public:
  void Write(const QString& name, const QString& text) {
    reg::SetLastErrorText({});
    if (m_register.REGSaveSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, name, text)) return;
    QString why = reg::LastErrorText();
    if (why.isEmpty()) why = QStringLiteral("the settings store refused it");
    qCWarning(lcSettings).noquote() << "Could not save" << name << ":" << why;
    if (m_failure.isEmpty())
      m_failure = QStringLiteral("Could not save the setting \"%1\": %2.").arg(name, why);
  }
  void WriteIndex(const QString& name, int position) { Write(name, QString::number(position)); }
  // Writes what the pass gathered (see SaveSettings).
  void Commit(reg::StoreBatch& batch) {
    reg::SetLastErrorText({});
    if (batch.Commit() == reg::ERROR_SUCCESS || !m_failure.isEmpty()) return;
    m_failure = QStringLiteral("Could not save the settings: %1.").arg(reg::LastErrorText());
  }
  const QString& Failure() const { return m_failure; }

 private:
  CRegister m_register;
  QString m_failure;
};

}  // namespace

ModSettings::ModSettings(FormatPanel& format, OptionsPanel& options, DriveChooser& drives,
                         QWidget* window, QObject* parent)
    : QObject(parent), m_format(format), m_options(options), m_drives(drives), m_window(window) {
  connect(&m_format, &FormatPanel::optionChosen, this,
          [this](OutputFormat chosen) { m_format.ShowSettingsOf(chosen); });
  connect(&m_options, &OptionsPanel::browseClicked, this, &ModSettings::BrowseFolderClicked);
  connect(&m_options, &OptionsPanel::fileNamesEdited, this, &ModSettings::FileNamesEdited);
}

QList<QPair<QString, QString>> ModSettings::Shown() const {
  QList<QPair<QString, QString>> shown;
  auto add = [&shown](const QString& name, const QString& text) { shown.append({name, text}); };
  auto addIndex = [&add](const QString& name, int position) {
    add(name, QString::number(position));
  };
  add(kExtractPathValue, m_options.ExtractFolder());
  if (const std::optional<OutputFormat> format = m_format.SelectedFormat())
    add(kFileFormatValue, QString::number(FormatIndex(*format)));
  for (const OutputFormatInfo* spec : FormatsWithSavedRates(SettingRows::First)) {
    const OutputFormat format = spec->format;
    if (spec->HasRateChoice()) add(RateChoiceValue(*spec), FlagText(m_format.Cbr(format)));
    addIndex(RateListValue(*spec, true), m_format.ListPosition(format, true));
    if (spec->HasRateChoice())
      addIndex(RateListValue(*spec, false), m_format.ListPosition(format, false));
  }
  for (int i = 0; i < kWmaTagCount; ++i) add(WmaTagValue(i), m_format.WmaTag(i));
  addIndex(kDriveIndexValue, m_drives.Entry());
  // The rows added since come after the drive index, in the order they are read.
  add(kLookupOnlineValue, FlagText(m_options.LookupOnline()));
  for (const OutputFormatInfo* spec : FormatsWithSavedRates(SettingRows::Added))
    addIndex(RateListValue(*spec, true), m_format.ListPosition(spec->format, true));
  add(kFileNamesValue, m_options.FileNames());
  add(kReplayGainValue, FlagText(m_format.ReplayGain()));
  return shown;
}

bool ModSettings::SaveSettings(QString* error) {
  // One replace of the settings file for the whole pass: all the values are saved, or none.
  reg::StoreBatch batch(reg::HKEY_LOCAL_MACHINE);
  Saver saver;
  for (const auto& [name, text] : Shown()) saver.Write(name, text);
  saver.Commit(batch);
  if (saver.Failure().isEmpty()) {
    m_declined.clear();
    MarkSaved();
    return true;
  }
  if (error) *error = saver.Failure();
  return false;
}

namespace {

QMap<QString, QString> AsMap(const QList<QPair<QString, QString>>& values) {
  QMap<QString, QString> map;
  for (const auto& [name, text] : values) map.insert(name, text);
  return map;
}

}  // namespace

void ModSettings::MarkSaved(const QString& driveStored) {
  m_saved = AsMap(Shown());
  if (!driveStored.isNull()) m_saved.insert(kDriveIndexValue, driveStored);
  CheckUnsaved();
}

QStringList ModSettings::UnsavedNames() const {
  QStringList names;
  if (m_saved.isEmpty()) return names;  // nothing loaded yet: nothing to compare with
  for (const auto& [name, text] : Shown())
    if (m_saved.value(name) != text) names.append(name);
  return names;
}

bool ModSettings::ShouldAskBeforeReload() const {
  return HasUnsaved() && AsMap(Shown()) != m_declined;
}

void ModSettings::KeepUnsaved() {
  m_declined = HasUnsaved() ? AsMap(Shown()) : QMap<QString, QString>();
}

void ModSettings::CheckUnsaved() {
  if (m_loading) return;
  const bool unsaved = HasUnsaved();
  if (unsaved == m_unsaved) return;
  m_unsaved = unsaved;
  emit unsavedChanged(unsaved);
}

bool ModSettings::LoadSettings(QString* error) {
  const reg::StoreSnapshot snapshot(reg::HKEY_LOCAL_MACHINE);  // one read for all the values
  // The controls change one by one; what they show is compared with the store once at the end.
  struct Loading {
    ModSettings& self;
    QString driveStored;
    explicit Loading(ModSettings& s) : self(s) { self.m_loading = true; }
    ~Loading() {
      self.m_loading = false;
      self.MarkSaved(driveStored);
    }
  } loading(*this);
  Loader load(m_format);
  bool driveMisfit = false;
  const bool firstRows = LoadFirstRows(load, m_format, m_options, m_drives, &driveMisfit);
  const bool addedRows = LoadAddedRows(load, m_format, m_options);
  m_goodFileNames = m_options.FileNames();
  if (driveMisfit) {
    // The saved drive is gone (an image removed, a drive unplugged): the first drive is used
    // and shows as unsaved; the reason is given once, not at every reload.
    if (m_drives.EntryCount() > 0)
      loading.driveStored = load.Read(kDriveIndexValue, QStringLiteral("0"));
    const bool reported = m_driveMisfitReported;
    m_driveMisfitReported = true;
    if (reported && addedRows) return true;
  }
  if (firstRows && addedRows) return true;
  if (error) *error = load.Error();
  return false;
}

bool ModSettings::LoadFileFormat(QString* error) {
  Loader load(m_format);
  if (load.ApplyFileFormat()) return true;
  if (error) *error = load.Error();
  return false;
}

void ModSettings::FileNamesEdited() {
  const QString names = m_options.FileNames();
  QString why;
  if (names.trimmed().isEmpty()) {
    m_options.SetFileNames(QString::fromLatin1(metadata::kDefaultNameTemplate));
  } else if (!metadata::CheckNameTemplate(names, &why)) {
    // A template that cannot name files never reaches a rip: the last good one comes back.
    Dialogs().MessageBox(
        m_window, QStringLiteral("The file names \"%1\" cannot be used: %2.").arg(names, why),
        kAppTitle, DlgIcon::Exclamation, DlgButtons::Ok);
    m_options.SetFileNames(m_goodFileNames);
    return;
  }
  m_goodFileNames = m_options.FileNames();
}

void ModSettings::BrowseFolderClicked() {
  const QString folder = BrowseForFolder(m_window, kExtractFolderPrompt, m_options.ExtractFolder());
  if (!folder.isEmpty()) m_options.SetExtractFolder(folder);
}

}  // namespace qm::settings
