// Opening the window on a drive named on the command line, and ripping it straight away.
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "bass.h"
#include "launchoptions.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Launch = WindowTest;

// SelectDrive has to see through a link: it is given link.cue, yet the current drive afterwards
// carries the name of the link's target, image.cuePath. A name that matches no drive makes it
// return false.
TEST_F(Launch, TheNamedDriveIsSelectedAndAnUnknownNameIsRefused) {
  frmMain& w = OpenWindow(false);
  EXPECT_FALSE(w.Parts().SelectDrive(QStringLiteral("/no/such/drive.cue")));

  // Named through a link, as a desktop's /dev/cdrom names /dev/sr0.
  const QString link = QString::fromStdString(dir.File("link.cue"));
  ASSERT_TRUE(QFile::link(QString::fromStdString(image.cuePath), link));
  ASSERT_TRUE(w.Parts().SelectDrive(link));
  EXPECT_EQ(QString::fromUtf8(BASS_CD_GetDriveName(static_cast<DWORD>(w.State().CurrentDrive))),
            QString::fromStdString(image.cuePath));
  EXPECT_EQ(RowTexts().size(), 3u);
}

TEST_F(Launch, AnImageOfTheCommandLineIsAddedOnceAsADrive) {
  OpenWindow(false);
  // Drives are numbered from 0, and the name is null at the first index past the last one, so the
  // count is also the index that the next added drive will get.
  auto count = [] {
    DWORD n = 0;
    while (BASS_CD_GetDriveName(n)) ++n;
    return n;
  };
  const DWORD before = count();
  AddImageDriveIfNeeded(QString::fromStdString(image.cuePath));  // already listed
  EXPECT_EQ(count(), before);
  const FixtureImage other = WriteFixture(dir.path(), "other", AudioDisc({1.0}));
  AddImageDriveIfNeeded(QString::fromStdString(other.cuePath));
  ASSERT_EQ(count(), before + 1);
  // With one drive listed before, the new one is at index 1, which is the old count.
  EXPECT_EQ(QString::fromUtf8(BASS_CD_GetDriveName(before)), QString::fromStdString(other.cuePath));
  AddImageDriveIfNeeded(QStringLiteral("/dev/null"));  // not a file: left to the drive list
  EXPECT_EQ(count(), before + 1);
}

TEST_F(Launch, RipTicksEveryTrackAndRipsThem) {
  frmMain& w = OpenWindow();
  const QString out = QString::fromStdString(dir.File("Ripped Audio"));
  C().optExtractMode[1]->setChecked(true);
  C().txtExtractPath->setText(out);

  // The rows must be ticked before the extract command runs. The checks below follow without
  // waiting, so ExtractCommand has to return only after the files are written and the closing box
  // is shown.
  w.Parts().TickAllTracks();
  w.Parts().ExtractCommand();

  // Rows count from 0 and file names from 1, so the last row, 2, gives TRACK3.WAV.
  for (int track = 0; track < 3; ++track)
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/TRACK%1.WAV").arg(track + 1))) << track;
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().text, QStringLiteral("3 Tracks have been Ripped to ") + out);
}

}  // namespace
}  // namespace qm::test
