// The player on generated discs, played through the silent output.
#include "player.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTreeWidget>

#include "playbackfixture.h"
#include "recordingdialogs.h"

namespace qm::playback::test {
namespace {

// In bytes, the unit of the engine's positions: 44100 samples * 2 channels * 2 bytes.
constexpr QWORD kOneSecond = 176400;

class PlayerTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    // Comes after the base SetUp, which makes the controls and the track list the player is built
    // on.
    m_player = std::make_unique<Player>(m_c, m_state, *m_tracks);
  }
  void TearDown() override {
    // The player goes first, so that events handled in the base TearDown find no player and the
    // controls outlive it.
    m_player.reset();
    PlaybackTest::TearDown();
  }

  // The track is the engine's index, counted from 0 with data tracks included; the row is counted
  // from 1 in the list.
  void ExpectPlaying(int track, int selectedRow) {
    EXPECT_EQ(PlayingTrack(), track);
    EXPECT_EQ(SelectedRow(), selectedRow);
  }
  // Moves the current stream close to its end.
  void SkipToNearEnd() {
    const QWORD length = BASS_StreamGetLength(m_state.CurrentChannel);
    // A tenth of a second is 17,640 bytes, a whole number of four-byte samples. The stream must be
    // longer than that, as the subtraction is unsigned and would wrap around.
    BASS_ChannelSetPosition(m_state.CurrentChannel, length - kOneSecond / 10);
  }
  // Asks the engine rather than the slider, so a slider that moves without any effect on the sound
  // is noticed.
  int EngineVolume() const {
    DWORD freq = 0, volume = 0;
    int pan = 0;
    BASS_ChannelGetAttributes(m_state.CurrentChannel, &freq, &volume, &pan);
    return static_cast<int>(volume);
  }
  int EnginePan() const {
    DWORD freq = 0, volume = 0;
    int pan = 0;
    BASS_ChannelGetAttributes(m_state.CurrentChannel, &freq, &volume, &pan);
    return pan;
  }
  QWORD Position() const { return BASS_ChannelGetPosition(m_state.CurrentChannel); }

  std::unique_ptr<Player> m_player;
};

TEST_F(PlayerTest, ThreeRowsNavigateWithWrapAround) {
  InsertAudioDisc({1.0, 1.2, 1.4});
  ListTracks();
  ASSERT_EQ(m_c.lsTracks->topLevelItemCount(), 3);

  // Nothing plays yet, so the selected row alone decides: Next goes from row 3 round to row 1.
  // Each later command starts from the row the one before it selected.
  SelectRow(3);
  m_player->Next();
  ExpectPlaying(0, 1);
  m_player->Previous();
  ExpectPlaying(2, 3);
  m_player->Previous();
  ExpectPlaying(1, 2);
  m_player->Next();
  ExpectPlaying(2, 3);
  m_player->Begin();
  ExpectPlaying(0, 1);
  m_player->End();
  ExpectPlaying(2, 3);
}

TEST_F(PlayerTest, OneRowEveryCommandPlaysIt) {
  InsertAudioDisc({1.0});
  ListTracks();
  ASSERT_EQ(m_c.lsTracks->topLevelItemCount(), 1);
  const std::vector<std::pair<const char*, void (Player::*)()>> commands = {
      {"Next", &Player::Next},
      {"Previous", &Player::Previous},
      {"Begin", &Player::Begin},
      {"End", &Player::End}};
  for (const auto& [name, command] : commands) {
    // Silences the previous round, so that track 0 playing afterwards can come from this command
    // alone.
    BASS_ChannelStop(m_state.CurrentChannel);
    ASSERT_EQ(PlayingTrack(), -1);
    (m_player.get()->*command)();
    EXPECT_EQ(PlayingTrack(), 0) << name;
    EXPECT_EQ(SelectedRow(), 1) << name;
  }
}

TEST_F(PlayerTest, EmptyListCommandsDoNothing) {
  InsertAudioDisc({1.0, 1.2});
  ListTracks();
  // The disc stays in the drive with playable tracks; just the rows are gone. A channel of 0
  // afterwards means that no stream was opened.
  m_c.lsTracks->clear();
  for (void (Player::*command)() :
       {&Player::Play, &Player::Next, &Player::Previous, &Player::Begin, &Player::End}) {
    (m_player.get()->*command)();
    EXPECT_EQ(m_state.CurrentChannel, 0u);
  }
  m_player->PlayNextTrack(0);
  EXPECT_EQ(m_state.CurrentChannel, 0u);
}

TEST_F(PlayerTest, RowsOfADiscWithADataTrackFirstPlayTheirOwnTracks) {
  qm::test::FixtureDisc disc = qm::test::AudioDisc({1.0, 1.2, 1.4});
  // The data track gets no row, so row 1 carries index 1 and row 2 index 2. Playing by row
  // position would try index 0, the data track.
  disc.tracks[0].data = true;
  InsertDisc(disc);
  ListTracks();
  ASSERT_EQ(m_c.lsTracks->topLevelItemCount(), 2);
  m_player->Begin();
  ExpectPlaying(1, 1);
  SelectRow(2);
  emit m_c.lsTracks->itemDoubleClicked(m_c.lsTracks->topLevelItem(1), 0);
  ExpectPlaying(2, 2);
}

TEST_F(PlayerTest, DoubleClickPlaysTheSelectedRow) {
  InsertAudioDisc({1.0, 1.2, 1.4});
  ListTracks();
  SelectRow(2);
  emit m_c.lsTracks->itemDoubleClicked(m_c.lsTracks->topLevelItem(1), 0);
  ExpectPlaying(1, 2);

  // Stopped first, so that a track heard afterwards would have to come from the double click.
  BASS_ChannelStop(m_state.CurrentChannel);
  m_c.lsTracks->clearSelection();
  // The signal carries the first item, but no row is selected, so nothing plays: the selection
  // decides, not the item clicked.
  emit m_c.lsTracks->itemDoubleClicked(m_c.lsTracks->topLevelItem(0), 0);
  EXPECT_EQ(PlayingTrack(), -1);
}

TEST_F(PlayerTest, EndOfTrackAdvancesByTheSelectedRow) {
  InsertAudioDisc({1.0, 1.1, 1.2, 1.3, 1.4});
  ListTracks();
  SelectRow(2);
  m_player->Play();
  ExpectPlaying(1, 2);

  SkipToNearEnd();
  // The end of a stream arrives as a queued event, so the wait has to keep handling events for the
  // player to move on.
  ASSERT_TRUE(WaitFor([&] { return PlayingTrack() == 2; }));
  EXPECT_EQ(SelectedRow(), 3);

  // The user picks the last row without playing it: it decides what follows.
  SelectRow(5);
  SkipToNearEnd();
  // From row 5 of 5 the next is row 1, track 0. Going on from the track that was playing would
  // have given track 3.
  ASSERT_TRUE(WaitFor([&] { return PlayingTrack() == 0; }));
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(PlayerTest, PlayAfterPauseResumesWherePaused) {
  InsertAudioDisc({3.0});
  ListTracks();
  m_player->Play();
  const DWORD stream = m_state.CurrentChannel;
  BASS_ChannelSetPosition(stream, 2 * kOneSecond);
  m_player->Pause();
  ASSERT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
  const QWORD paused = Position();
  // Time passes here so that a stream still running would show a changed position.
  Idle(150);
  EXPECT_EQ(Position(), paused);

  m_player->Play();
  // The same handle shows that the stream was resumed and not opened anew. The position may
  // already have moved on, hence at least the paused one.
  EXPECT_EQ(m_state.CurrentChannel, stream);
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  EXPECT_GE(Position(), paused);
}

TEST_F(PlayerTest, LegacyButtonsPauseResumeAndStop) {
  InsertAudioDisc({3.0});
  ListTracks();
  m_player->Play();
  const DWORD stream = m_state.CurrentChannel;
  // This button switches between pause and resume, so the same click is made twice; the one at
  // index 2 stops.
  m_c.cmdButton[1]->click();
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
  m_c.cmdButton[1]->click();
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  m_c.cmdButton[2]->click();
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
}

TEST_F(PlayerTest, PlayAfterStopStartsTheTrackAgain) {
  InsertAudioDisc({1.0, 3.0});
  ListTracks();
  SelectRow(2);
  m_player->Play();
  const DWORD first = m_state.CurrentChannel;
  // Two seconds in, far enough that a fresh start, checked below as less than one second, cannot
  // be mistaken for a resume.
  BASS_ChannelSetPosition(first, 2 * kOneSecond);
  m_player->Stop();
  EXPECT_EQ(BASS_ChannelIsActive(first), static_cast<DWORD>(BASS_ACTIVE_STOPPED));

  m_player->Play();
  // Unlike after a pause, Play opens a new stream after a stop.
  EXPECT_NE(m_state.CurrentChannel, first);
  EXPECT_EQ(PlayingTrack(), 1);
  EXPECT_LT(Position(), kOneSecond);
}

TEST_F(PlayerTest, VolumeSliderSetsEngineVolumeAndLabel) {
  InsertAudioDisc({3.0, 1.0});
  ListTracks();
  m_player->Play();
  struct Case {
    int slider;
    int volume;
    const char* label;
  };
  for (const Case& c :
       {Case{-55, 55, "Volume : 6"}, Case{-45, 45, "Volume : 4"}, Case{-100, 100, "Volume : 10"}}) {
    m_c.SliderVolume->setSliderPosition(c.slider);  // as the user's drag does
    EXPECT_EQ(EngineVolume(), c.volume) << c.slider;
    EXPECT_EQ(m_c.lblVolume->text(), QString::fromLatin1(c.label)) << c.slider;
  }
  // A value set by the program changes the label only.
  m_c.SliderVolume->setValue(-20);
  EXPECT_EQ(m_c.lblVolume->text(), QStringLiteral("Volume : 2"));
  // Still the 100 of the last drag in the loop; the slider's 20 reaches the engine with the next
  // stream.
  EXPECT_EQ(EngineVolume(), 100);
  // The next track starts at the slider's volume.
  m_player->Next();
  EXPECT_EQ(PlayingTrack(), 1);
  EXPECT_EQ(EngineVolume(), 20);
}

TEST_F(PlayerTest, BalanceIsNotCarriedToTheNextTrack) {
  InsertAudioDisc({3.0, 1.0});
  ListTracks();
  m_player->Play();
  m_c.SliderBalance->setSliderPosition(-40);
  EXPECT_EQ(EnginePan(), -40);
  EXPECT_EQ(m_c.lblBalance->text(), QStringLiteral("-40"));

  m_player->Next();
  EXPECT_EQ(PlayingTrack(), 1);
  // Just the new stream starts centred; the slider and its label go on showing -40.
  EXPECT_EQ(EnginePan(), 0);
  EXPECT_EQ(m_c.SliderBalance->value(), -40);
  EXPECT_EQ(m_c.lblBalance->text(), QStringLiteral("-40"));
}

// initStyleOption is protected; a member pointer taken through a subclass reaches it.
struct SliderAccess : QSlider {
  // The function is declared in QSlider, so the pointer has QSlider's member type and can be
  // applied to a slider that is no SliderAccess.
  static constexpr auto kInit = &SliderAccess::initStyleOption;
};

// Asks the slider's style where the handle is drawn, so the press hits it under any style. A press
// beside it would land on the groove, which moves the slider by itself.
QPoint HandleCentre(QSlider* slider) {
  QStyleOptionSlider option;
  (slider->*SliderAccess::kInit)(&option);
  return slider->style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
      .center();
}

TEST_F(PlayerTest, ClickOnThePositionSliderSeeksToItsFraction) {
  InsertAudioDisc({3.0});
  ListTracks();
  m_player->Play();
  m_player->Pause();  // a paused stream reports exactly where it was sent
  m_c.SliderPosition->setValue(2500);
  const QPoint handle = HandleCentre(m_c.SliderPosition);
  const QWORD before = Position();
  // Makes sure the stream is not already at the quarter mark; otherwise the last check would pass
  // without a seek.
  ASSERT_NE(before, TrackBytes(0) / 4);

  QTest::mousePress(m_c.SliderPosition, Qt::LeftButton, {}, handle);
  EXPECT_TRUE(m_state.SeekDragging);
  EXPECT_EQ(Position(), before);  // pressing alone does not seek
  QTest::mouseRelease(m_c.SliderPosition, Qt::LeftButton, {}, handle);
  EXPECT_FALSE(m_state.SeekDragging);
  EXPECT_EQ(m_c.SliderPosition->value(), 2500);
  // 2500 of 10000 steps is a quarter, about 132,300 bytes of a three-second track.
  EXPECT_EQ(Position(), TrackBytes(0) / 4);
}

TEST_F(PlayerTest, FadeOutEndsInTheNextTrack) {
  // The first track is far longer than the wait: only the end of the slide can move on.
  InsertAudioDisc({30.0, 1.0});
  ListTracks();
  // Set before the start, so that the last check can tell the slider's volume of 70 from the
  // silence the fade ends in.
  m_c.SliderVolume->setValue(-70);
  m_player->Play();
  ASSERT_EQ(PlayingTrack(), 0);
  m_player->SetFadeOutMs(200);
  m_c.cmdButton[8]->click();
  ASSERT_TRUE(WaitFor([&] { return PlayingTrack() == 1; }, 10000));
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_EQ(EngineVolume(), 70);
}

TEST_F(PlayerTest, TrayOpenedDuringPlaybackReportsTheReadErrorOnce) {
  const DWORD drive = InsertAudioDisc({3.0});
  ListTracks();
  m_player->Play();
  const DWORD stream = m_state.CurrentChannel;
  // Moved away from 0 so that the reset after the error can be seen.
  m_c.SliderPosition->setValue(5000);
  // While the box is open, the same error arrives again; it must not show a second box.
  int reentries = 0;
  m_dialogs.onBox = [&](const RecordingDialogService::Box&) {
    // A second box returns at once: if the repeated error did open one, the test would fail on the
    // count of boxes and not nest without end.
    if (reentries++ > 0) return;
    PostSyncEvent({SyncEvent::Kind::CdError, stream, 0});
    QCoreApplication::processEvents();
  };

  BASS_CD_Door(drive, BASS_CD_DOOR_OPEN);
  ASSERT_TRUE(WaitFor([&] { return !m_dialogs.boxes.empty(); }));
  // Leaves time for a late second box before they are counted.
  Idle(200);
  ASSERT_EQ(m_dialogs.boxes.size(), 1u);
  const auto& box = m_dialogs.boxes.front();
  EXPECT_EQ(box.text, QStringLiteral("There was an error playing back an Audio CD stream. Most "
                                     "probable cause is the CD drive was opened."));
  EXPECT_EQ(box.caption, QStringLiteral("Error"));
  EXPECT_EQ(box.icon, DlgIcon::Critical);
  EXPECT_EQ(box.buttons, DlgButtons::Ok);
  EXPECT_EQ(m_c.SliderPosition->value(), 0);
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  // The engine stays up for the whole run, so the tray is not left open for later tests.
  BASS_CD_Door(drive, BASS_CD_DOOR_CLOSE);
}

TEST_F(PlayerTest, EventsOfAStreamThatIsGoneAreDropped) {
  InsertAudioDisc({3.0, 3.1, 3.2});
  ListTracks();
  m_player->Play();
  const DWORD old = m_state.CurrentChannel;
  m_player->Next();
  const DWORD current = m_state.CurrentChannel;
  // The events below are told apart by stream handle, so the test means something only if the two
  // differ.
  ASSERT_NE(old, current);

  // Sent by hand with the old handle. If they were taken for the current stream, the first would
  // move on to row 3 and the second would open a box.
  PostSyncEvent({SyncEvent::Kind::End, old, 0});
  PostSyncEvent({SyncEvent::Kind::CdError, old, 0});
  QCoreApplication::processEvents();
  EXPECT_EQ(m_state.CurrentChannel, current);
  EXPECT_EQ(SelectedRow(), 2);
  EXPECT_TRUE(m_dialogs.boxes.empty());

  // The current stream's end moves on, in the order the events came.
  PostSyncEvent({SyncEvent::Kind::End, current, 1});
  QCoreApplication::processEvents();
  // One step from row 2: the single accepted end event moved the list by one row.
  EXPECT_EQ(SelectedRow(), 3);
  EXPECT_EQ(PlayingTrack(), 2);
}

}  // namespace
}  // namespace qm::playback::test
