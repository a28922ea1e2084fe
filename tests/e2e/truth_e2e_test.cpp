// What the skin shows is what the engine does: the play state, the track and its title, the
// times, and the transport buttons, whatever way the player got there.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "bass.h"
#include "frmripp.h"
#include "moviehost.h"
#include "windowfixture.h"

namespace qm::test {
namespace {

using Truth = WindowTest;

const QString kCdErrorText = QStringLiteral(
    "There was an error playing back an Audio CD stream. Most probable cause is the CD drive "
    "was opened.");

TEST_F(Truth, TheSkinShowsThePlayStateTheEngineReports) {
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* state;  // _root.PlayState
    const char* track;  // _root.TrackNumber
    const char* shown;  // the skin's state line
    bool pauseLit;      // the skin's Pause button shows the pause
  };
  auto waitPlaying = [this] {
    ASSERT_TRUE(WaitUntil([this] { return Variable("PlayState") == QLatin1String("playing"); }));
  };
  const Case cases[] = {
      {"double click while paused",
       [&] {
         Command("IDC_FS_Play");
         waitPlaying();
         Command("IDC_FS_Pause");
         Tick(1);
         QTreeWidgetItem* second = C().lsTracks->topLevelItem(1);
         C().lsTracks->setCurrentItem(second);
         emit C().lsTracks->itemDoubleClicked(second, 0);
       },
       "playing", "2", "Playing", false},
      {"pause pressed twice",
       [&] {
         Command("IDC_FS_Play");
         waitPlaying();
         Command("IDC_FS_Pause");
         Tick(1);
         Command("IDC_FS_Pause");
       },
       "paused", "1", "Paused", true},
      {"eject while playing with the door locked",
       [&] {
         Command("IDC_FS_Play");
         waitPlaying();
         Command("IDC_FS_lock");
         Command("IDC_FS_OpenFiles");
         // The door stays shut, and a box says why.
         EXPECT_EQ(dialogs.boxes.size(), 1u);
         dialogs.boxes.clear();
       },
       "playing", "1", "Playing", false},
      {"eject while playing",
       [&] {
         Command("IDC_FS_Play");
         waitPlaying();
         Command("IDC_FS_OpenFiles");
       },
       "stopped", "", "No audio tracks", false},
      {"end of the last track",
       [&] {
         Command("IDC_FS_End");
         waitPlaying();
         ASSERT_EQ(Variable("TrackNumber"), QStringLiteral("3"));
         // The last track is 1.5 s long; the list wraps to the first.
         ASSERT_TRUE(WaitUntil([this] { return Variable("TrackNumber") == QLatin1String("1"); }));
       },
       "playing", "1", "Playing", false},
      // Last: it damages the disc image.
      {"read error",
       [&] {
         Command("IDC_FS_Play");
         waitPlaying();
         std::filesystem::resize_file(image.dataFiles.front(), 0);
         ASSERT_TRUE(WaitUntil([this] { return !dialogs.boxes.empty(); }));
         EXPECT_EQ(dialogs.boxes.front().text, kCdErrorText);
         dialogs.boxes.clear();
       },
       "stopped", "", "Stopped", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    ASSERT_EQ(RowTexts().size(), 3u);
    c.act();
    EXPECT_TRUE(WaitUntil([&] {
      return Variable("PlayState") == QLatin1String(c.state) &&
             Variable("TrackNumber") == QLatin1String(c.track);
    })) << Variable("PlayState").toStdString()
        << " " << Variable("TrackNumber").toStdString();
    EXPECT_EQ(SkinProperty("playStateText", "text").toString().toLower(),
              QString::fromLatin1(c.shown).toLower());
    EXPECT_EQ(SkinProperty("pauseButton", "active").toBool(), c.pauseLit);
    const bool heard = QLatin1String(c.state) != QLatin1String("stopped");
    EXPECT_EQ(Variable("PositionText").isEmpty(), !heard);
    EXPECT_EQ(Variable("LengthText").isEmpty(), !heard);
    if (heard) {
      // The disc's CD-TEXT names each track.
      EXPECT_EQ(Variable("TrackTitle"), QStringLiteral("Song ") + QLatin1String(c.track));
      EXPECT_TRUE(SkinProperty("trackText", "text").toString().contains(Variable("TrackTitle")));
    }
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
  }
}

TEST_F(Truth, PositionAndLengthFollowTheStreamAndAreWrittenOnlyWhenTheyChange) {
  OpenWindow();
  QSignalSpy writes(window->Flash(), &skin::MovieHost::variableSet);
  Command("IDC_FS_Play");
  ASSERT_TRUE(WaitUntil([this] { return Variable("PositionText") == QLatin1String("00:01"); }));
  EXPECT_EQ(Variable("LengthText"), QStringLiteral("00:03"));
  EXPECT_EQ(Variable("Artist"), QStringLiteral("The Lantern Keepers"));
  EXPECT_EQ(Variable("Album"), QStringLiteral("Tidewater Songs"));
  EXPECT_EQ(SkinProperty("timeText", "text").toString(), QStringLiteral("00:01 / 00:03"));
  // Many ticks ran; each variable was written once per change of its value, not per tick.
  std::map<QString, int> count;
  for (const auto& args : writes) ++count[args.at(0).toString()];
  EXPECT_EQ(count[QStringLiteral("PlayState")], 1);
  EXPECT_EQ(count[QStringLiteral("LengthText")], 1);
  EXPECT_LE(count[QStringLiteral("PositionText")], 2);  // 00:00, then 00:01
  EXPECT_EQ(count[QStringLiteral("Album")], 1);         // at the first tick, then unchanged
}

TEST_F(Truth, AnEjectFromTheDriveButtonDisablesTheTransport) {
  OpenWindow();
  Tick(1);
  ASSERT_TRUE(SkinProperty("playButton", "enabledState").toBool());
  C().cmdButton[5]->click();  // the drive's own Open button, outside the skin
  Tick(3);
  EXPECT_TRUE(RowTexts().empty());
  for (const char* name : {"PlayEnabled", "PreviousEnabled", "NextEnabled", "BeginEnabled",
                           "EndEnabled", "StopEnabled", "PauseEnabled"})
    EXPECT_EQ(Variable(name), QStringLiteral("0")) << name;
  EXPECT_FALSE(SkinProperty("playButton", "enabledState").toBool());
  EXPECT_FALSE(SkinProperty("nextButton", "enabledState").toBool());
}

TEST_F(Truth, TheTimeLabelWorksAgainAfterAJobCancelledInItsFirstMoment) {
  OpenWindow();
  C().lsTracks->topLevelItem(0)->setCheckState(0, Qt::Checked);
  C().txtExtractPath->setText(QString::fromStdString(dir.File("out")));
  // The Stop button is pressed as soon as the dialog shows, before the job has read anything.
  QTimer::singleShot(0, [this] {
    if (auto* dialog = window->findChild<ripping::frmRipp*>()) dialog->cmdStop->click();
  });
  Command("IDC_FS_ExtractBtn");
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(dialogs.boxes.back().text,
            QStringLiteral("0 Tracks have been Ripped to ") + C().txtExtractPath->text());
  EXPECT_FALSE(window->State().StopRequested);
  Command("IDC_FS_Play");
  EXPECT_TRUE(WaitUntil([this] { return !C().lblTrackPosition->text().isEmpty(); }));
  EXPECT_TRUE(C().lblTrackPosition->text().endsWith(QStringLiteral(" / 00:03")));
}

TEST_F(Truth, RevertAndTheTracksTabRunTheDriveSelectionAgain) {
  for (const char* command : {"IDC_FS_Settings", "IDC_FS_ShowExtract"}) {
    SCOPED_TRACE(command);
    OpenWindow();
    ASSERT_EQ(RowTexts().size(), 3u);
    // The saved drive is the one selected: only running the selection lists the disc again.
    C().lsTracks->clear();
    C().txtCDAlbum->clear();
    Command(command);
    EXPECT_EQ(RowTexts().size(), 3u);
    EXPECT_EQ(C().txtCDAlbum->text(), QStringLiteral("Tidewater Songs"));
  }
}

TEST_F(Truth, AClickOnThePositionBarSeeksThere) {
  OpenWindow();
  Command("IDC_FS_Play");
  ASSERT_TRUE(WaitUntil([this] { return Variable("PlayState") == QLatin1String("playing"); }));
  QSlider* slider = C().SliderPosition;
  slider->resize(400, slider->height());
  const DWORD channel = window->State().CurrentChannel;
  const QWORD length = BASS_StreamGetLength(channel);
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(300, slider->height() / 2));
  // Three quarters along, give or take the handle's width.
  EXPECT_NEAR(slider->value(), 7500, 500);
  const double at = double(BASS_ChannelGetPosition(channel)) / double(length);
  EXPECT_NEAR(at, 0.75, 0.06);
}

}  // namespace
}  // namespace qm::test
