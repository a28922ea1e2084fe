// The 50 ms poller on generated discs: door boxes, list reload, slider, time label and the
// ripping progress bar.
#include "positionpoller.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QTreeWidget>
#include <stdexcept>

#include "checkvalue.h"
#include "modfunctions.h"
#include "playbackfixture.h"
#include "playbackmath.h"
#include "player.h"

namespace qm::playback::test {
namespace {

// CD audio in bytes: 44100 samples a second, two channels, two bytes each.
constexpr QWORD kOneSecond = 176400;

struct LogRecord {
  QtMsgType type;
  QString category;
  QString text;
};
// Global because a Qt message handler is a plain function and can't carry a pointer to the test.
std::vector<LogRecord> g_log;

// Keeps the playback subsystem's messages.
void RecordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // The category pointer may be null; the empty string then fails the prefix test and the message
  // is dropped.
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  if (category.startsWith(QStringLiteral("quillmere.playback")))
    g_log.push_back({type, category, text});
}

// Gives the poller two counting callbacks: one really rebuilds the list, the other really empties
// it, so a test can check both the number of calls and the rows left. Calling Tick() directly
// instead of starting the timer gives a test a known number of ticks.
class PollerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    m_poller = std::make_unique<PositionPoller>(
        m_c, m_state, *m_drives, *m_tracks,
        [this] {
          ++m_refreshes;
          if (m_refreshFails) throw std::runtime_error("list rebuild failed");
          m_tracks->RefreshTrackList();
        },
        [this] {
          ++m_empties;
          m_c.lsTracks->clear();
        });
  }
  void TearDown() override {
    // The poller was given the drive panel and the track list, which the base class destroys, so
    // it goes first.
    m_poller.reset();
    PlaybackTest::TearDown();
  }

  // Box 14 follows the open tray and box 13 the locked door, as ClosingTheTrayListsTheDisc shows.
  int Box(int index) const { return CheckValue(m_c.chkRWFlags[index]); }
  // Starts track 0 and holds it paused `bytes` in, so the position is exact.
  DWORD PausedAt(QWORD bytes) {
    m_state.CurrentChannel = BASS_CD_StreamCreate(m_state.CurrentDrive, 0, 0x50000);
    BASS_StreamPlay(m_state.CurrentChannel, TRUE, 0);
    // Pausing comes before the seek; the other way round the stream would play on past the wanted
    // byte.
    BASS_ChannelPause(m_state.CurrentChannel);
    BASS_ChannelSetPosition(m_state.CurrentChannel, bytes);
    return m_state.CurrentChannel;
  }

  std::unique_ptr<PositionPoller> m_poller;
  int m_refreshes = 0;
  int m_empties = 0;
  bool m_refreshFails = false;
};

TEST_F(PollerTest, NoDriveNoStreamClearsTheDisplayAndRebuildsEveryTick) {
  m_state.CurrentDrive = 99;  // no such drive
  m_c.SliderPosition->setValue(123);
  m_c.lblTrackPosition->setText(QStringLiteral("x"));
  m_poller->Tick();
  m_poller->Tick();
  EXPECT_EQ(m_c.SliderPosition->value(), 0);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QString());
  EXPECT_EQ(Box(13), 0);
  EXPECT_EQ(Box(14), 0);
  // A rebuild with no disc leaves the list empty, so the next tick asks again: two ticks, two
  // calls.
  EXPECT_EQ(m_refreshes, 2);

  // The window's timer drives the same ticks.
  m_c.tmrPlaybackPosition->start();
  // Two calls came from the direct ticks, so reaching 4 takes two more from the timer.
  EXPECT_TRUE(WaitFor([&] { return m_refreshes >= 4; }));
  m_c.tmrPlaybackPosition->stop();
}

TEST_F(PollerTest, ClosingTheTrayListsTheDisc) {
  const DWORD drive = InsertAudioDisc({1.0, 1.2, 1.4});
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  m_poller->Tick();
  EXPECT_EQ(Box(14), 1);
  // An empty list asks for no rebuild while the tray is open; the tick after closing does.
  EXPECT_EQ(m_refreshes, 0);
  EXPECT_EQ(m_c.lsTracks->topLevelItemCount(), 0);

  BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE);
  m_poller->Tick();
  EXPECT_EQ(Box(14), 0);
  EXPECT_EQ(m_refreshes, 1);
  EXPECT_EQ(m_c.lsTracks->topLevelItemCount(), 3);
  m_poller->Tick();
  EXPECT_EQ(m_refreshes, 1);  // a listed disc is not rebuilt

  BASS_CD_Door(drive, BASS_CD_DOOR_LOCK);
  m_poller->Tick();
  EXPECT_EQ(Box(13), 1);
  BASS_CD_Door(drive, BASS_CD_DOOR_UNLOCK);
  m_poller->Tick();
  EXPECT_EQ(Box(13), 0);
}

TEST_F(PollerTest, OpeningTheTrayUnderAListedDiscForgetsIt) {
  const DWORD drive = InsertAudioDisc({3.0, 1.2});
  ListTracks();
  const DWORD stream = PausedAt(kOneSecond);
  BASS_CD_Door(drive, BASS_CD_DOOR_OPEN);
  m_poller->Tick();
  EXPECT_EQ(m_empties, 1);
  EXPECT_EQ(m_c.lsTracks->topLevelItemCount(), 0);
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  m_poller->Tick();
  // The list is already empty, so a second tick under the open tray must not empty it again.
  EXPECT_EQ(m_empties, 1);
  EXPECT_EQ(m_refreshes, 0);

  BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE);
  m_poller->Tick();
  EXPECT_EQ(m_c.lsTracks->topLevelItemCount(), 2);
}

TEST_F(PollerTest, TrayOpenedDuringPlaybackStopsItOnceAndForgetsTheDisc) {
  Player player(m_c, m_state, *m_tracks);
  const DWORD drive = InsertAudioDisc({3.0, 1.2});
  ListTracks();
  player.Play();
  const DWORD stream = m_state.CurrentChannel;
  ASSERT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PLAYING));

  BASS_CD_Door(drive, BASS_CD_DOOR_OPEN);
  // The window's timer and the engine's read error race; the outcome must not depend on it.
  m_c.tmrPlaybackPosition->start();
  ASSERT_TRUE(WaitFor([&] { return !m_dialogs.boxes.empty(); }));
  // At a tick every 50 ms this leaves room for about four more, enough for a second box to appear
  // if the stop were reported twice.
  Idle(200);
  m_c.tmrPlaybackPosition->stop();
  EXPECT_EQ(m_dialogs.boxes.size(), 1u);
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(m_c.lsTracks->topLevelItemCount(), 0);
  EXPECT_EQ(m_c.SliderPosition->value(), 0);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QString());

  BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE);
  m_poller->Tick();
  EXPECT_EQ(m_c.lsTracks->topLevelItemCount(), 2);
}

TEST_F(PollerTest, RippingKeepsTheListWhenTheTrayOpens) {
  const DWORD drive = InsertAudioDisc({1.0, 1.2});
  ListTracks();
  // With a rip reported as running, the open tray that would otherwise empty the list leaves its
  // two rows alone.
  m_poller->WatchRipping([] { return true; });
  BASS_CD_Door(drive, BASS_CD_DOOR_OPEN);
  m_poller->Tick();
  EXPECT_EQ(m_empties, 0);
  EXPECT_EQ(m_c.lsTracks->topLevelItemCount(), 2);
  BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE);
}

TEST_F(PollerTest, ShowsThePositionOfAPausedStream) {
  InsertAudioDisc({3.0});
  ListTracks();
  PausedAt(kOneSecond);
  m_poller->Tick();
  // One of three seconds is 3333 of the slider's 10000 steps.
  EXPECT_EQ(m_c.SliderPosition->value(), 3333);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QStringLiteral("00:01 / 00:03"));
}

TEST_F(PollerTest, NothingMovesWhileTheUserHoldsTheSlider) {
  InsertAudioDisc({3.0});
  ListTracks();
  PausedAt(2 * kOneSecond);
  m_state.SeekDragging = true;
  m_c.SliderPosition->setValue(7777);
  m_c.lblTrackPosition->setText(QStringLiteral("held"));
  m_poller->Tick();
  EXPECT_EQ(m_c.SliderPosition->value(), 7777);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QStringLiteral("held"));

  m_state.SeekDragging = false;
  m_poller->Tick();
  // The first tick after the release reads the stream again: two of three seconds is 6666.7,
  // rounded to 6667.
  EXPECT_EQ(m_c.SliderPosition->value(), 6667);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QStringLiteral("00:02 / 00:03"));
}

TEST_F(PollerTest, PendingStopLeavesTheTimeLabel) {
  InsertAudioDisc({3.0});
  ListTracks();
  PausedAt(kOneSecond);
  m_state.StopRequested = true;
  m_c.lblTrackPosition->setText(QStringLiteral("keep"));
  m_poller->Tick();
  // StopRequested holds back the label only; the slider still follows the stream.
  EXPECT_EQ(m_c.SliderPosition->value(), 3333);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QStringLiteral("keep"));
}

// A ripping job's dialog shows the job's own progress: the poller leaves the slider and the time
// label as they are, whatever the stream in CurrentChannel does.
TEST_F(PollerTest, RippingLeavesTheSliderAndTheTimeLabel) {
  InsertAudioDisc({2.0});
  ListTracks();
  PausedAt(kOneSecond);
  bool ripping = true;
  // The lambda captures the flag by reference, so clearing it below changes what the poller hears
  // on its next tick without a second WatchRipping call.
  m_poller->WatchRipping([&ripping] { return ripping; });
  m_c.SliderPosition->setValue(4321);
  m_c.lblTrackPosition->setText(QStringLiteral("keep"));
  m_poller->Tick();
  EXPECT_EQ(m_c.SliderPosition->value(), 4321);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QStringLiteral("keep"));

  ripping = false;
  m_poller->Tick();
  EXPECT_EQ(m_c.SliderPosition->value(), 5000);
  EXPECT_EQ(m_c.lblTrackPosition->text(), QStringLiteral("00:01 / 00:02"));
}

TEST_F(PollerTest, AFailureInATickStopsTheTimerAndIsLogged) {
  // With no such drive each tick calls the refresh callback, so setting m_refreshFails makes the
  // very next tick throw. The first tick shows that the timer otherwise keeps running.
  m_state.CurrentDrive = 99;
  m_c.tmrPlaybackPosition->start();
  m_poller->Tick();
  EXPECT_TRUE(m_c.tmrPlaybackPosition->isActive());

  m_refreshFails = true;
  g_log.clear();
  const QtMessageHandler previous = qInstallMessageHandler(RecordMessage);
  m_poller->Tick();
  // Put back before the checks, since a failing ASSERT returns at once and would leave this
  // handler installed.
  qInstallMessageHandler(previous);
  EXPECT_FALSE(m_c.tmrPlaybackPosition->isActive());
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].type, QtWarningMsg);
  EXPECT_EQ(g_log[0].category, QStringLiteral("quillmere.playback"));
  EXPECT_TRUE(g_log[0].text.contains(QStringLiteral("list rebuild failed")));
}

}  // namespace
}  // namespace qm::playback::test
