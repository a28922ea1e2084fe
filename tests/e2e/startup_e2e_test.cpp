// Starting the program over a disc image: the drive, its tracks, its CD-TEXT and the movie's
// transport state, with nothing to complain about.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "moviehost.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Startup = WindowTest;

TEST_F(Startup, TheDiscImageIsListedWithItsTracksAndCdText) {
  frmMain& w = OpenWindow(false);
  const MainControls& c = w.Controls();

  // The image is a drive of its own, chosen as the first entry, and the last drive index counts it.
  ASSERT_GE(c.cmbCDDrives->count(), 1);
  int imageEntry = -1;
  for (int i = 0; i < c.cmbCDDrives->count(); ++i)
    if (c.cmbCDDrives->itemText(i).contains(QStringLiteral("album"))) imageEntry = i;
  ASSERT_GE(imageEntry, 0) << c.cmbCDDrives->itemText(0).toStdString();
  EXPECT_EQ(c.cmbCDDrives->currentIndex(), 0);
  EXPECT_EQ(w.State().CurrentDrive, c.cmbCDDrives->currentData().toInt());
  EXPECT_EQ(w.State().LastDriveIndex, c.cmbCDDrives->count() - 1);

  // Only a machine without a drive of its own has the image as the current drive.
  if (c.cmbCDDrives->count() != 1) GTEST_SKIP() << "this machine has a CD drive of its own";

  EXPECT_EQ(RowTexts(), (std::vector<QString>{"Track 01", "Track 02", "Track 03"}));
  QTreeWidget* list = c.lsTracks;
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    QTreeWidgetItem* item = list->topLevelItem(row);
    EXPECT_EQ(item->text(2), QStringLiteral("Audio"));  // the Type column
    EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), row);
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
  }
  EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("00:03"));  // the Duration column
  EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("00:02"));
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_FALSE(c.lblNoTracks->isVisibleTo(c.frMain));
  EXPECT_EQ(c.txtCDArtist->text(), QStringLiteral("The Lantern Keepers"));
  EXPECT_EQ(c.txtCDAlbum->text(), QStringLiteral("Tidewater Songs"));

  // The movie may offer every transport button.
  for (const char* name : {"PlayEnabled", "PreviousEnabled", "NextEnabled", "BeginEnabled",
                           "EndEnabled", "StopEnabled", "PauseEnabled", "ChangeStatus"})
    EXPECT_EQ(w.Flash()->Variable(QLatin1String(name)), QStringLiteral("1")) << name;
  EXPECT_EQ(w.Flash()->Variable(QStringLiteral("VersionNo")), w.Version());

  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
}

}  // namespace
}  // namespace qm::test
