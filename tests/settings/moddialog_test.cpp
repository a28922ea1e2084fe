#include "moddialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "dialogservice.h"
#include "settingsfixture.h"

namespace qm::settings::test {
namespace {

class FolderChooserTest : public SettingsFixture {
 protected:
  RecordingDialogService m_dialogs;
  ScopedDialogService m_scope{&m_dialogs};
};

TEST_F(FolderChooserTest, CancelLeavesTheFolderAsItWas) {
  m_c.txtExtractPath->setText("/music/kept");
  m_c.cmdBrowseFolder->click();
  EXPECT_EQ(m_c.txtExtractPath->text(), "/music/kept");
  EXPECT_EQ(m_dialogs.folderPrompts,
            std::vector<QString>{"Please, Select a folder to be the extraction path."});
}

TEST_F(FolderChooserTest, TheChooserOpensAtTheFolderInTheBox) {
  for (const QString& folder : {QString("/music/kept"), QString("/home/ann/Ripped Audio")}) {
    m_c.txtExtractPath->setText(folder);
    m_c.cmdBrowseFolder->click();
    ASSERT_FALSE(m_dialogs.folderStarts.empty());
    EXPECT_EQ(m_dialogs.folderStarts.back(), folder);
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
  dialogs.folders.push_back("/never");
  EXPECT_EQ(BrowseForFolder(&owner, "Pick one"), QString());
}

TEST_F(FolderChooserTest, ButtonAsksWithTheMainWindowAsOwner) {
  OwnerRecordingService dialogs;
  ScopedDialogService scope(&dialogs);
  dialogs.fail = true;
  m_c.txtExtractPath->setText("/kept");
  m_c.cmdBrowseFolder->click();
  EXPECT_EQ(dialogs.owners, std::vector<QWidget*>{&m_window});
  EXPECT_EQ(m_c.txtExtractPath->text(), "/kept");
}

}  // namespace
}  // namespace qm::settings::test
