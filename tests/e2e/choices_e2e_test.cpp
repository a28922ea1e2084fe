// Choices made on the panels are never lost without a word: Save shows that some are not saved,
// opening Tracks asks before it reloads, a rip says in its log that it used them, and a saved
// drive that is gone is reported once.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>

#include "cregister.h"
#include "registry.h"
#include "ripreport.h"
#include "settingvalues.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Choices = WindowTest;

const QString kSaved = QStringLiteral("Settings have been saved.");

QString UnsavedQuestion(const QString& names) {
  return QStringLiteral(
             "These settings are changed but not saved: %1.\r\n\r\nSave them now? No puts back "
             "the saved settings.")
      .arg(names);
}

struct Change {
  const char* name;  // the setting's stored name
  std::function<void(MainControls&)> make;
  std::function<bool(MainControls&)> made;  // the change is on the panel
};

std::vector<Change> Changes(const QString& folder) {
  return {
      {"File Format", [](MainControls& c) { c.optExtractMode[5]->setChecked(true); },
       [](MainControls& c) { return c.optExtractMode[5]->isChecked(); }},
      {"Extract Path", [folder](MainControls& c) { c.txtExtractPath->setText(folder); },
       [folder](MainControls& c) { return c.txtExtractPath->text() == folder; }},
      {"MP3 CBR Bitrate", [](MainControls& c) { c.cmbMP3CBitrate->setCurrentIndex(0); },
       [](MainControls& c) { return c.cmbMP3CBitrate->currentIndex() == 0; }},
      {"File Names", [](MainControls& c) { c.txtFileNames->setText(QStringLiteral("{n}")); },
       [](MainControls& c) { return c.txtFileNames->text() == QLatin1String("{n}"); }},
  };
}

TEST_F(Choices, SaveShowsUnsavedChoicesAndOpeningTracksAsksBeforeTheReload) {
  const QString folder = QString::fromStdString(dir.File("chosen"));
  for (const Change& change : Changes(folder)) {
    for (const DlgAnswer answer : {DlgAnswer::Yes, DlgAnswer::No}) {
      SCOPED_TRACE(std::string(change.name) + (answer == DlgAnswer::Yes ? " yes" : " no"));
      // Every case starts from the same saved settings.
      QDir(QString::fromStdString(dir.File("config"))).removeRecursively();
      StopOnlineLookup();
      OpenWindow();
      dialogs.boxes.clear();
      EXPECT_EQ(SkinProperty("saveButton", "label").toString(), "Save");
      EXPECT_EQ(SkinProperty("saveButton", "accessibleDescription").toString(), "");

      change.make(C());
      ASSERT_TRUE(change.made(C()));
      EXPECT_EQ(SkinProperty("saveButton", "label").toString(), QStringLiteral("Save \u2022"));
      EXPECT_EQ(SkinProperty("saveButton", "accessibleDescription").toString(), "unsaved changes");

      dialogs.answers = {answer};
      Command("IDC_FS_ShowExtract");
      ASSERT_FALSE(dialogs.boxes.empty());
      EXPECT_EQ(dialogs.boxes[0].text, UnsavedQuestion(QString::fromLatin1(change.name)));
      EXPECT_EQ(dialogs.boxes[0].buttons, DlgButtons::YesNo);
      // Yes is the Save button's own saving, No its Revert.
      EXPECT_EQ(BoxTexts().size(), answer == DlgAnswer::Yes ? 2u : 1u);
      if (answer == DlgAnswer::Yes) {
        EXPECT_EQ(BoxTexts().back(), kSaved);
      }
      EXPECT_EQ(change.made(C()), answer == DlgAnswer::Yes);
      EXPECT_EQ(SkinProperty("saveButton", "label").toString(), "Save");
      EXPECT_EQ(Variable("PanelShown"), "tracks");

      // Nothing left unsaved: the next visit asks nothing.
      Command("IDC_FS_ShowExtract");
      EXPECT_EQ(BoxTexts().size(), answer == DlgAnswer::Yes ? 2u : 1u);
      // A new window starts with what was saved.
      OpenWindow();
      EXPECT_EQ(change.made(C()), answer == DlgAnswer::Yes);
    }
  }
}

TEST_F(Choices, ARipWithUnsavedChoicesUsesThePanelsAndItsLogSaysSo) {
  OpenWindow();
  const QString out = QString::fromStdString(dir.File("unsaved rip"));
  C().txtExtractPath->setText(out);
  C().optExtractMode[1]->setChecked(true);  // WAV; the saved format is iPod Default
  C().lsTracks->topLevelItem(0)->setCheckState(0, Qt::Checked);
  Command("IDC_FS_ExtractBtn");
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().text, "1 Tracks have been Ripped to " + out);
  EXPECT_TRUE(QFile::exists(out + "/TRACK1.WAV"));
  QFile log(out + "/" + QString::fromUtf8(verify::kRipLogName));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << dialogs.boxes.back().details.toStdString();
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral(
      "settings not saved; this rip uses what the panels show for: Extract Path, File Format")))
      << text.toStdString();
  log.close();

  // Saved, the next rip's log has no such line.
  Command("IDC_FS_Apply");
  Command("IDC_FS_ExtractBtn");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("settings not saved")));
}

TEST_F(Choices, ASavedDriveThatIsGoneIsReportedOnceThenTheFirstDriveIsUsedUnsaved) {
  ASSERT_TRUE(settings::CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE, settings::kSettingsKey,
                                                   settings::kDriveIndexValue,
                                                   QStringLiteral("9")));
  OpenWindow(false);
  const int drives = C().cmbCDDrives->count();
  ASSERT_GT(drives, 0);
  const QString reported =
      QStringLiteral(
          "Error while loading:The setting \"Drive Index\" holds 9, but the list has "
          "%1 entries.")
          .arg(drives);
  EXPECT_EQ(BoxTexts(), std::vector<QString>{reported});
  EXPECT_EQ(C().cmbCDDrives->currentIndex(), 0);
  EXPECT_EQ(SkinProperty("saveButton", "label").toString(), QStringLiteral("Save \u2022"));

  // The first visit to Tracks asks; kept unsaved, later visits neither ask nor report again.
  dialogs.answers = {DlgAnswer::No};
  for (int visit = 0; visit < 3; ++visit) Command("IDC_FS_ShowExtract");
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[1], UnsavedQuestion(QStringLiteral("Drive Index")));
  EXPECT_EQ(C().cmbCDDrives->currentIndex(), 0);
  EXPECT_EQ(SkinProperty("saveButton", "label").toString(), QStringLiteral("Save \u2022"));

  // Saved, it fits again: the next start says nothing.
  Command("IDC_FS_Apply");
  OpenWindow(false);
  EXPECT_EQ(BoxTexts().size(), 3u);
  EXPECT_EQ(BoxTexts().back(), kSaved);
  EXPECT_EQ(SkinProperty("saveButton", "label").toString(), "Save");
}

}  // namespace
}  // namespace qm::test
