/*
 * Checks how the extraction folder is chosen: the browse button asks the active dialog service for
 * a folder and puts the answer in the path box, or leaves the box alone when none comes back. The
 * tests install a recording service in place of a real dialog; it hands out the folders queued in
 * it and keeps the prompts and start folders it was given.
 */
#include "moddialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "dialogservice.h"
#include "discfixture.h"
#include "recordingdialogs.h"
#include "settingsfixture.h"

namespace qm::settings::test {
namespace {

class FolderChooserTest : public SettingsFixture {
 protected:
  RecordingDialogService m_dialogs;
  // Holds a pointer to m_dialogs, so it must be declared after it: members are destroyed in
  // reverse order, and the scope has to end first.
  ScopedDialogService m_scope{&m_dialogs};
};

TEST_F(FolderChooserTest, CancelLeavesTheFolderAsItWas) {
  m_c.txtExtractPath->setText("/music/kept");
  // No folder is queued, which the recording service answers like a cancelled dialog.
  m_c.cmdBrowseFolder->click();
  EXPECT_EQ(m_c.txtExtractPath->text(), "/music/kept");
  EXPECT_EQ(m_dialogs.folderPrompts,
            std::vector<QString>{"Please, Select a folder to be the extraction path."});
}

TEST_F(FolderChooserTest, TheChooserOpensAtTheFolderInTheBox) {
  qm::test::TempDir dir;
  const QString root = QString::fromStdString(dir.path());
  // Only this branch exists. The chooser should open at the nearest existing folder, so for
  // Elsewhere/Deeper the search climbs two levels to the root.
  QDir(root).mkpath(QStringLiteral("Music/Ripped Audio"));
  struct Case {
    const char* name;
    QString box;
    QString start;
  };
  const Case cases[] = {
      {"an existing folder", root + "/Music/Ripped Audio", root + "/Music/Ripped Audio"},
      {"a folder that the rip has yet to create", root + "/Music/New Rips", root + "/Music"},
      {"two levels missing", root + "/Elsewhere/Deeper", root},
      {"an empty box", QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_c.txtExtractPath->setText(c.box);
    m_c.cmdBrowseFolder->click();
    ASSERT_FALSE(m_dialogs.folderStarts.empty());
    EXPECT_EQ(m_dialogs.folderStarts.back(), c.start);
  }
}

TEST_F(FolderChooserTest, ChosenFolderIsTakenExactlyAsGiven) {
  for (const QString& folder : {QString("/media/music/rips/"), QString("/home/ann/Ripped Audio"),
                                QString("/tmp/with  two spaces")}) {
    m_dialogs.folders.push_back(folder);
    m_c.cmdBrowseFolder->click();
    EXPECT_EQ(m_c.txtExtractPath->text(), folder);
  }
}

class OwnerRecordingService : public RecordingDialogService {
 public:
  QString ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder) override {
    // Recorded before the throw, so a test can check the owner even when the chooser fails.
    owners.push_back(owner);
    if (fail) throw std::runtime_error("chooser broke");
    return RecordingDialogService::ChooseFolder(owner, prompt, startFolder);
  }
  std::vector<QWidget*> owners;
  bool fail = false;
};

TEST(BrowseForFolder, PassesOwnerAndPromptAndTurnsFailuresIntoNothing) {
  OwnerRecordingService dialogs;
  ScopedDialogService scope(&dialogs);
  QWidget owner;
  dialogs.folders.push_back("/chosen");
  EXPECT_EQ(BrowseForFolder(&owner, "Pick one"), "/chosen");
  EXPECT_EQ(dialogs.owners, std::vector<QWidget*>{&owner});
  EXPECT_EQ(dialogs.folderPrompts, std::vector<QString>{"Pick one"});
  dialogs.fail = true;
  // The answer is queued but the throw comes first, so the empty result below stems from the
  // failure and not from an empty queue.
  dialogs.folders.push_back("/never");
  EXPECT_EQ(BrowseForFolder(&owner, "Pick one"), QString());
}

TEST_F(FolderChooserTest, ButtonAsksWithTheMainWindowAsOwner) {
  OwnerRecordingService dialogs;
  // Takes over from the fixture's scope until the test ends.
  ScopedDialogService scope(&dialogs);
  dialogs.fail = true;
  m_c.txtExtractPath->setText("/kept");
  m_c.cmdBrowseFolder->click();
  EXPECT_EQ(dialogs.owners, std::vector<QWidget*>{&m_window});
  EXPECT_EQ(m_c.txtExtractPath->text(), "/kept");
}

}  // namespace
}  // namespace qm::settings::test
