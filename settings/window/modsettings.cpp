#include "modsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cregister.h"
#include "defaults.h"
#include "dialogservice.h"
#include "filenametemplate.h"
#include "maincontrols.h"
#include "moddialog.h"
#include "regstore.h"
#include "settingslog.h"
#include "settingvalues.h"

namespace qm::settings {
namespace {

// Reads the settings for one load pass and applies them; each Apply returns false, with the
// reason in `error`, when the value cannot be applied.
class Loader {
 public:
  Loader(ModSettings& owner, MainControls& c, QString* error)
      : m_owner(owner), m_c(c), m_error(error) {}

  bool ApplyFileFormat() {
    const QString text = Read(kFileFormatValue, QStringLiteral("0"));
    const std::optional<int16_t> index = ToIndex(kFileFormatValue, text, m_error);
    if (!index) return false;
    if (!FormatAt(*index))
      return Fail(
          QStringLiteral("The setting \"%1\" holds %2, but the formats are numbered 0 to %3.")
              .arg(kFileFormatValue)
              .arg(*index)
              .arg(kOutputFormatCount - 1));
    m_c.optExtractMode[*index]->setChecked(true);
    m_owner.ShowFormatSettings(*index);  // also when the option was already selected
    return true;
  }

  bool ApplyFlag(const QString& name, QRadioButton* whenTrue, QRadioButton* whenFalse) {
    const std::optional<bool> flag = ToFlag(name, Read(name, QStringLiteral("1")), m_error);
    if (!flag) return false;
    (*flag ? whenTrue : whenFalse)->setChecked(true);
    return true;
  }

  // The bitrate settings of one format, in the order they are saved.
  bool ApplyRates(const OutputFormatInfo& spec, const FormatRateControls& controls) {
    if (spec.HasRateChoice() && !ApplyFlag(RateChoiceValue(spec), controls.cbr, controls.vbr))
      return false;
    if (!ApplyListIndex(RateListValue(spec, true), spec.cbrDefault, controls.cbrList)) return false;
    return !spec.HasRateChoice() ||
           ApplyListIndex(RateListValue(spec, false), spec.vbrDefault, controls.vbrList);
  }

  // rerunSelection: assigning the entry already selected still runs the list's selection
  // behaviour, as assigning any other entry does.
  bool ApplyListIndex(const QString& name, int fallback, QComboBox* list,
                      bool rerunSelection = false) {
    const std::optional<int16_t> index =
        ToIndex(name, Read(name, QString::number(fallback)), m_error);
    if (!index) return false;
    if (*index < -1 || *index >= list->count())
      return Fail(QStringLiteral("The setting \"%1\" holds %2, but the list has %3 entries.")
                      .arg(name)
                      .arg(*index)
                      .arg(list->count()));
    if (rerunSelection && *index >= 0 && list->currentIndex() == *index)
      emit list->currentIndexChanged(*index);
    else
      list->setCurrentIndex(*index);
    return true;
  }

  bool ApplyCheck(const QString& name, QCheckBox* box) {
    const std::optional<bool> flag = ToFlag(name, Read(name, QStringLiteral("1")), m_error);
    if (!flag) return false;
    box->setChecked(*flag);
    return true;
  }

  void ApplyText(const QString& name, QLineEdit* box, const QString& fallback) {
    box->setText(Read(name, fallback));
  }

 private:
  QString Read(const QString& name, const QString& fallback) {
    return m_register.REGGetSetting(reg::HKEY_LOCAL_MACHINE, kSettingsKey, name, fallback);
  }

  bool Fail(const QString& reason) {
    if (m_error) *m_error = reason;
    return false;
  }

  CRegister m_register;
  ModSettings& m_owner;
  MainControls& m_c;
  QString* m_error;
};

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
  void WriteIndex(const QString& name, const QComboBox* list) {
    Write(name, QString::number(list->currentIndex()));
  }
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

ModSettings::ModSettings(MainControls& controls, QObject* parent)
    : QObject(parent), m_controls(controls) {
  for (int i = 0; i < kOutputFormatCount; ++i) {
    QRadioButton* option = m_controls.optExtractMode[i];
    connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) ShowFormatSettings(i);
    });
    connect(option, &QRadioButton::clicked, this, [this, i] { ShowFormatSettings(i); });
  }
  connect(m_controls.cmdBrowseFolder, &QPushButton::clicked, this,
          &ModSettings::BrowseFolderClicked);
  connect(m_controls.txtFileNames, &QLineEdit::editingFinished, this,
          &ModSettings::FileNamesEdited);
}

void ModSettings::ShowFormatSettings(int index) {
  if (!FormatAt(index)) return;
  QFrame* panel = m_controls.frFormatSettings[index];
  panel->raise();
  panel->update();
}

bool ModSettings::SaveSettings(QString* error) {
  const MainControls& c = m_controls;
  // One replace of the settings file for the whole pass: all the values are saved, or none.
  reg::StoreBatch batch(reg::HKEY_LOCAL_MACHINE);
  Saver saver;
  saver.Write(kExtractPathValue, c.txtExtractPath->text());
  for (int i = 0; i < kOutputFormatCount; ++i)
    if (c.optExtractMode[i]->isChecked()) saver.Write(kFileFormatValue, QString::number(i));
  for (const OutputFormatInfo* spec : FormatsWithSavedRates()) {
    const FormatRateControls& r = c.formatRates[FormatIndex(spec->format)];
    if (spec->HasRateChoice()) saver.Write(RateChoiceValue(*spec), FlagText(r.cbr->isChecked()));
    saver.WriteIndex(RateListValue(*spec, true), r.cbrList);
    if (spec->HasRateChoice()) saver.WriteIndex(RateListValue(*spec, false), r.vbrList);
  }
  for (int i = 0; i < kWmaTagCount; ++i) saver.Write(WmaTagValue(i), c.txtWMATags[i]->text());
  saver.WriteIndex(kDriveIndexValue, c.cmbCDDrives);
  saver.Write(kLookupOnlineValue, FlagText(c.chkLookupOnline->isChecked()));
  saver.Write(kFileNamesValue, c.txtFileNames->text());
  saver.Commit(batch);
  if (saver.Failure().isEmpty()) return true;
  if (error) *error = saver.Failure();
  return false;
}

bool ModSettings::LoadSettings(QString* error) {
  const reg::StoreSnapshot snapshot(reg::HKEY_LOCAL_MACHINE);  // one read for all the values
  MainControls& c = m_controls;
  Loader load(*this, c, error);
  load.ApplyText(kExtractPathValue, c.txtExtractPath, DefaultExtractPath());
  if (!load.ApplyFileFormat()) return false;
  for (const OutputFormatInfo* spec : FormatsWithSavedRates()) {
    if (!load.ApplyRates(*spec, c.formatRates[FormatIndex(spec->format)])) return false;
  }
  if (!load.ApplyCheck(kLookupOnlineValue, c.chkLookupOnline)) return false;
  for (int i = 0; i < kWmaTagCount; ++i)
    load.ApplyText(WmaTagValue(i), c.txtWMATags[i], c.txtWMATags[i]->text());
  load.ApplyText(kFileNamesValue, c.txtFileNames,
                 QString::fromLatin1(metadata::kDefaultNameTemplate));
  QString why;
  if (!metadata::CheckNameTemplate(c.txtFileNames->text(), &why)) {
    qCWarning(lcSettings).noquote() << "the saved file names cannot be used:" << why;
    c.txtFileNames->setText(QString::fromLatin1(metadata::kDefaultNameTemplate));
  }
  m_goodFileNames = c.txtFileNames->text();
  // Last, because selecting a drive refreshes the drive panel and the track list.
  return load.ApplyListIndex(kDriveIndexValue, 0, c.cmbCDDrives, true);
}

bool ModSettings::LoadFileFormat(QString* error) {
  Loader load(*this, m_controls, error);
  return load.ApplyFileFormat();
}

void ModSettings::FileNamesEdited() {
  QLineEdit* box = m_controls.txtFileNames;
  QString why;
  if (box->text().trimmed().isEmpty()) {
    box->setText(QString::fromLatin1(metadata::kDefaultNameTemplate));
  } else if (!metadata::CheckNameTemplate(box->text(), &why)) {
    // A template that cannot name files never reaches a rip: the last good one comes back.
    Dialogs().MessageBox(
        m_controls.frmMain,
        QStringLiteral("The file names \"%1\" cannot be used: %2.").arg(box->text(), why),
        kAppTitle, DlgIcon::Exclamation, DlgButtons::Ok);
    box->setText(m_goodFileNames);
    return;
  }
  m_goodFileNames = box->text();
}

void ModSettings::BrowseFolderClicked() {
  const QString folder =
      BrowseForFolder(m_controls.frmMain, kExtractFolderPrompt, m_controls.txtExtractPath->text());
  if (!folder.isEmpty()) m_controls.txtExtractPath->setText(folder);
}

}  // namespace qm::settings
