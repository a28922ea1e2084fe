/*
 * Carries the settings between the main window's controls and the registry store. SaveSettings
 * gathers the controls' state through a Saver inside one store batch, and LoadSettings reads the
 * values back through a Loader over one snapshot, checking numbers before a control is touched.
 * Lists and formats are stored as index numbers, so reordering their entries changes what a saved
 * number selects. Both passes report failure as false with a reason, and the load stops at the
 * first value that it cannot apply.
 */
#include "modsettings.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cregister.h"
#include "defaults.h"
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

  // A missing value counts as format 0. The range is checked before the number is used as an array
  // index, since the store can hold any number.
  bool ApplyFileFormat() {
    const QString text = Read(kFileFormatValue, QStringLiteral("0"));
    const std::optional<int16_t> index = ToIndex(kFileFormatValue, text, m_error);
    if (!index) return false;
    if (*index < 0 || *index >= kFormatCount)
      return Fail(
          QStringLiteral("The setting \"%1\" holds %2, but the formats are numbered 0 to %3.")
              .arg(kFileFormatValue)
              .arg(*index)
              .arg(kFormatCount - 1));
    m_c.optExtractMode[*index]->setChecked(true);
    m_owner.ShowFormatSettings(*index);  // also when the option was already selected
    return true;
  }

  // A missing value reads as "1" and so selects whenTrue.
  bool ApplyFlag(const QString& name, QRadioButton* whenTrue, QRadioButton* whenFalse) {
    const std::optional<bool> flag = ToFlag(name, Read(name, QStringLiteral("1")), m_error);
    if (!flag) return false;
    (*flag ? whenTrue : whenFalse)->setChecked(true);
    return true;
  }

  // rerunSelection: assigning the entry already selected still runs the list's selection
  // behaviour, as assigning any other entry does.
  bool ApplyListIndex(const QString& name, const QString& fallback, QComboBox* list,
                      bool rerunSelection = false) {
    const std::optional<int16_t> index = ToIndex(name, Read(name, fallback), m_error);
    if (!index) return false;
    // -1 is let through: it is what a list with no selection saves, and setting it clears the
    // selection.
    if (*index < -1 || *index >= list->count())
      return Fail(QStringLiteral("The setting \"%1\" holds %2, but the list has %3 entries.")
                      .arg(name)
                      .arg(*index)
                      .arg(list->count()));
    // setCurrentIndex sends no signal when the index does not change, so the signal is sent by
    // hand. For -1 there is no entry to run the behaviour for.
    if (rerunSelection && *index >= 0 && list->currentIndex() == *index)
      emit list->currentIndexChanged(*index);
    else
      list->setCurrentIndex(*index);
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
  // Borrowed, like the two members below: a Loader must not outlive the call that made it.
  ModSettings& m_owner;
  MainControls& m_c;
  QString* m_error;
};

// Writes the settings for one save pass, remembering the first failure.
class Saver {
 public:
  void Write(const QString& name, const QString& text) {
    // Cleared first, so that a reason left by an earlier call is not reported for this value.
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
    // When a write has already failed, its reason is kept as the one reported.
    if (batch.Commit() == reg::ERROR_SUCCESS || !m_failure.isEmpty()) return;
    m_failure = QStringLiteral("Could not save the settings: %1.").arg(reg::LastErrorText());
  }
  const QString& Failure() const { return m_failure; }

 private:
  CRegister m_register;
  // Empty as long as nothing has failed; SaveSettings takes that as success.
  QString m_failure;
};

}  // namespace

ModSettings::ModSettings(MainControls& controls, QObject* parent)
    : QObject(parent), m_controls(controls) {
  for (int i = 0; i < kFormatCount; ++i) {
    QRadioButton* option = m_controls.optExtractMode[i];
    // toggled covers a change of selection by click or from code, and also fires with false for
    // the option being left.
    connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) ShowFormatSettings(i);
    });
    // A click on the option already selected sends no toggled, but still brings its panel to the
    // front.
    connect(option, &QRadioButton::clicked, this, [this, i] { ShowFormatSettings(i); });
  }
  connect(m_controls.cmdBrowseFolder, &QPushButton::clicked, this,
          &ModSettings::BrowseFolderClicked);
}

void ModSettings::ShowFormatSettings(int index) {
  if (index < 0 || index >= kFormatCount) return;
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
  // With no option selected nothing is written, and the stored format stays as it was.
  for (int i = 0; i < kFormatCount; ++i)
    if (c.optExtractMode[i]->isChecked()) saver.Write(kFileFormatValue, QString::number(i));
  // One flag stands for each pair of options: "not CBR" means VBR when loading.
  saver.Write(kOggCbrCheckValue, FlagText(c.optOGGCBR->isChecked()));
  saver.WriteIndex(kOggCbrBitrateValue, c.cmbOGGCBitrate);
  saver.WriteIndex(kOggVbrBitrateValue, c.cmbOGGVBitrate);
  saver.Write(kMp3CbrCheckValue, FlagText(c.optMP3CBR->isChecked()));
  saver.WriteIndex(kMp3CbrBitrateValue, c.cmbMP3CBitrate);
  saver.WriteIndex(kMp3VbrBitrateValue, c.cmbMP3VBitrate);
  saver.WriteIndex(kWmaBitrateValue, c.cmbWMAEncodingBitrate);
  for (int i = 0; i < kWmaTagCount; ++i) saver.Write(WmaTagValue(i), c.txtWMATags[i]->text());
  saver.WriteIndex(kDriveIndexValue, c.cmbCDDrives);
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
  // The chain stops at the first value that fails: controls set before it keep their new values,
  // and later ones are not read.
  if (!load.ApplyFileFormat() || !load.ApplyFlag(kOggCbrCheckValue, c.optOGGCBR, c.optOGGVBR) ||
      !load.ApplyListIndex(kOggCbrBitrateValue, QStringLiteral("6"), c.cmbOGGCBitrate) ||
      !load.ApplyListIndex(kOggVbrBitrateValue, QStringLiteral("6"), c.cmbOGGVBitrate) ||
      !load.ApplyFlag(kMp3CbrCheckValue, c.optMP3CBR, c.optMP3VBR) ||
      !load.ApplyListIndex(kMp3CbrBitrateValue, QStringLiteral("6"), c.cmbMP3CBitrate) ||
      !load.ApplyListIndex(kMp3VbrBitrateValue, QStringLiteral("5"), c.cmbMP3VBitrate) ||
      !load.ApplyListIndex(kWmaBitrateValue, QStringLiteral("4"), c.cmbWMAEncodingBitrate))
    return false;
  // The box's present text is the fallback, so a tag with no saved value stays as it is, while one
  // saved as an empty text is cleared.
  for (int i = 0; i < kWmaTagCount; ++i)
    load.ApplyText(WmaTagValue(i), c.txtWMATags[i], c.txtWMATags[i]->text());
  // Last, because selecting a drive refreshes the drive panel and the track list.
  return load.ApplyListIndex(kDriveIndexValue, QStringLiteral("0"), c.cmbCDDrives, true);
}

bool ModSettings::LoadFileFormat(QString* error) {
  Loader load(*this, m_controls, error);
  return load.ApplyFileFormat();
}

void ModSettings::BrowseFolderClicked() {
  const QString folder =
      BrowseForFolder(m_controls.frmMain, kExtractFolderPrompt, m_controls.txtExtractPath->text());
  // An empty result means a cancelled or failed chooser, so the path already in the box is kept.
  if (!folder.isEmpty()) m_controls.txtExtractPath->setText(folder);
}

}  // namespace qm::settings
