// The window's player on the session bus: what it says is what the engine does, and what it is
// told moves the real player, as the skin's own buttons do.
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSlider>
#include <QTreeWidget>

#include "bass.h"
#include "desktopwindow.h"
#include "mprisservice.h"

namespace qm::test {
namespace {

using Mpris = DesktopWindowTest;

// The form the player gives its track ids, with the track number counted from 1. The seek test
// plays track 1, so kTrack1 names the track heard there and kTrack2 one that is not.
const QString kTrack1 = QStringLiteral("/org/quillmere/Quillmere/Track/1");
const QString kTrack2 = QStringLiteral("/org/quillmere/Quillmere/Track/2");

TEST_F(Mpris, TheRootInterfaceNamesTheProgram) {
  OpenWindow();
  EXPECT_EQ(Root("Identity").toString(), "Quillmere");
  // In MPRIS this is the base name of the program's desktop file, without the ".desktop" ending.
  EXPECT_EQ(Root("DesktopEntry").toString(), "org.quillmere.Quillmere");
  EXPECT_TRUE(Root("CanRaise").toBool());
  EXPECT_TRUE(Root("CanQuit").toBool());
  EXPECT_FALSE(Root("HasTrackList").toBool());
}

TEST_F(Mpris, PlaybackStatusAndMetadataFollowTheEngine) {
  OpenWindow();
  struct Step {
    const char* name;
    const char* method;  // empty: nothing is called, the state is read as it is
    const char* status;
    DWORD engine;
    int track;  // 1-based; 0 none
    int row;    // the selected row afterwards, 0-based; -2: not looked at
  };
  // The steps share one window and run in order, each starting from the state the one before left,
  // so they can't be reordered or dropped singly. Previous from row 0 wraps to row 2, which is
  // track 3, and Stop then leaves row 2 selected although no track is current.
  const Step steps[] = {
      {"stopped at first", "", "Stopped", BASS_ACTIVE_STOPPED, 0, -2},
      {"PlayPause plays", "PlayPause", "Playing", BASS_ACTIVE_PLAYING, 1, 0},
      {"Play while playing changes nothing", "Play", "Playing", BASS_ACTIVE_PLAYING, 1, 0},
      {"PlayPause pauses", "PlayPause", "Paused", BASS_ACTIVE_PAUSED, 1, 0},
      {"Pause while paused changes nothing", "Pause", "Paused", BASS_ACTIVE_PAUSED, 1, 0},
      {"Play resumes", "Play", "Playing", BASS_ACTIVE_PLAYING, 1, 0},
      {"Next plays the next row", "Next", "Playing", BASS_ACTIVE_PLAYING, 2, 1},
      {"Previous the one before", "Previous", "Playing", BASS_ACTIVE_PLAYING, 1, 0},
      {"Previous from the first wraps to the last", "Previous", "Playing", BASS_ACTIVE_PLAYING, 3,
       2},
      {"Stop stops", "Stop", "Stopped", BASS_ACTIVE_STOPPED, 0, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (*s.method) {
      const QDBusMessage reply = CallPlayer(s.method);
      // An assertion that ends the test: after a failed call every later step would start from the
      // wrong state and fail too.
      ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    // The engine is asked directly as well as over the bus, so a player that only reports the
    // expected status does not pass.
    EXPECT_EQ(EngineState(), s.engine);
    EXPECT_EQ(Player("PlaybackStatus").toString(), s.status);
    if (s.row != -2) {
      EXPECT_EQ(SelectedRow(), s.row);
    }
    const QVariantMap metadata = AsMap(Player("Metadata"));
    const QString id = metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
    // With no current track the metadata still carries an id, kNoTrack, but no title. The early
    // continue also keeps the track index below from being computed as 0 - 1.
    if (s.track == 0) {
      EXPECT_EQ(id, desktop::kNoTrack);
      EXPECT_FALSE(metadata.contains("xesam:title"));
      EXPECT_FALSE(Player("CanSeek").toBool());
      continue;
    }
    EXPECT_EQ(id, QStringLiteral("/org/quillmere/Quillmere/Track/%1").arg(s.track));
    EXPECT_EQ(metadata.value("xesam:trackNumber").toInt(), s.track);
    EXPECT_EQ(metadata.value("xesam:title").toString(), QStringLiteral("Song %1").arg(s.track));
    EXPECT_EQ(metadata.value("xesam:album").toString(), "Tidewater Songs");
    // A track's own performer, else the album's.
    EXPECT_EQ(metadata.value("xesam:artist").toStringList(),
              QStringList{s.track == 2 ? "Guest Fiddler" : "The Lantern Keepers"});
    // A CD plays 75 sectors a second and MPRIS counts in microseconds: 750 sectors are 10 s,
    // reported as 10,000,000. The tolerance of 1e4 is 10 ms.
    const double seconds = LongDisc().tracks[size_t(s.track - 1)].sectors / 75.0;
    EXPECT_NEAR(metadata.value("mpris:length").toLongLong(), seconds * 1e6, 1e4);
    EXPECT_FALSE(metadata.contains("mpris:artUrl"));  // no cover is known
    EXPECT_TRUE(Player("CanSeek").toBool());
    // The stream may be playing while it is read, so only the range from the start to the track's
    // length is checked, not an exact value.
    const qlonglong position = Player("Position").toLongLong();
    EXPECT_GE(position, 0);
    EXPECT_LE(position, qlonglong(seconds * 1e6));
  }
  // Read after the last step, so these hold with the player stopped, when CanSeek is false.
  for (const char* name : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious", "CanControl"})
    EXPECT_TRUE(Player(name).toBool()) << name;
}

TEST_F(Mpris, SetPositionAndSeekMoveTheStreamOfTheTrackHeard) {
  OpenWindow();
  SignalLog log;
  // Listening starts before the first call, so that the count of Seeked signals at the end covers
  // the whole test.
  log.Listen(client, QString::fromLatin1(desktop::kMprisService),
             QString::fromLatin1(desktop::kMprisPath));
  CallPlayer("PlayPause");
  CallPlayer("PlayPause");  // paused: the position stays where it is put
  ASSERT_EQ(EngineState(), DWORD(BASS_ACTIVE_PAUSED));
  struct Case {
    const char* name;
    const char* method;
    QVariantList args;
    double seconds;  // where the stream is afterwards
    bool moved;      // announced with Seeked
  };
  // Each case starts where the last one left the stream. SetPosition is absolute, Seek relative:
  // 12.5 s is kept through both ignored requests, 5 s forward gives 17.5 s, and 60 s back would be
  // -42.5 s, so it stops at 0.
  const Case cases[] = {
      {"SetPosition",
       "SetPosition",
       {QVariant::fromValue(QDBusObjectPath(kTrack1)), qlonglong(12'500'000)},
       12.5,
       true},
      {"SetPosition of another track is stale: ignored",
       "SetPosition",
       {QVariant::fromValue(QDBusObjectPath(kTrack2)), qlonglong(2'000'000)},
       12.5,
       false},
      {"SetPosition past the end: ignored",
       "SetPosition",
       {QVariant::fromValue(QDBusObjectPath(kTrack1)), qlonglong(41'000'000)},
       12.5,
       false},
      {"Seek forward", "Seek", {qlonglong(5'000'000)}, 17.5, true},
      {"Seek back before the start goes to the start", "Seek", {qlonglong(-60'000'000)}, 0, true},
  };
  // How many Seeked signals the cases so far account for. Each wait asks for more than this, so an
  // earlier signal can't satisfy it.
  size_t seeks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallPlayer(c.method, c.args);
    // The position is checked at the engine and as the bus reports it, the latter turned from
    // microseconds into seconds.
    EXPECT_NEAR(EngineSeconds(), c.seconds, 0.01);
    EXPECT_NEAR(Player("Position").toLongLong() / 1e6, c.seconds, 0.01);
    // A signal that should not come can't be waited for, so the ignored cases are judged by the
    // total after the loop.
    if (!c.moved) continue;
    // Each move is announced with Seeked and the position it went to.
    ASSERT_TRUE(WaitUntil([&] { return log.seeks.size() > seeks; }));
    EXPECT_NEAR(log.seeks.back() / 1e6, c.seconds, 0.01);
    seeks = log.seeks.size();
  }
  // The ignored requests announced nothing: every Seeked heard is one of the moves.
  CallAndWait(client, QString::fromLatin1(desktop::kMprisService),
              QString::fromLatin1(desktop::kMprisPath), "org.freedesktop.DBus.Peer", "Ping");
  // The three cases marked as moved, to 12.5, 17.5 and 0 s. D-Bus keeps the order of messages
  // between two connections, so a Seeked sent before the reply to Ping arrives before it.
  EXPECT_EQ(log.seeks.size(), 3u);
  EXPECT_EQ(EngineState(), DWORD(BASS_ACTIVE_PAUSED));
  // A seek past the end goes on to the next track.
  CallPlayer("Seek", {qlonglong(60'000'000)});
  // The stream stood at 0 s, paused, and 60 s lies beyond the end of track 1. Row 1 is track 2,
  // and it plays although the player was paused.
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(EngineState(), DWORD(BASS_ACTIVE_PLAYING));
}

TEST_F(Mpris, ChangesAreAnnouncedWhicheverWayTheyCame) {
  OpenWindow();
  SignalLog log;
  log.Listen(client, QString::fromLatin1(desktop::kMprisService),
             QString::fromLatin1(desktop::kMprisPath));
  const auto announced = [&](const char* name) { return log.LastAnnounced(name); };

  CallPlayer("PlayPause");
  // Signals arrive some time after the call returns, so each change is polled for until the last
  // announced value is the expected one.
  ASSERT_TRUE(WaitUntil([&] { return announced("PlaybackStatus").toString() == "Playing"; }));
  EXPECT_EQ(AsMap(announced("Metadata")).value("xesam:title").toString(), "Song 1");
  EXPECT_EQ(log.changes.back().interface, "org.mpris.MediaPlayer2.Player");

  // The skin's own button: announced once the poller has seen the engine pause.
  Command("IDC_FS_Pause");
  ASSERT_TRUE(WaitUntil([&] { return announced("PlaybackStatus").toString() == "Paused"; }));
  Command("IDC_FS_Next");
  // The wait is for the title, because "Playing" was already announced once before the pause. The
  // check that follows does not wait, so the new status must be announced no later than the new
  // title.
  ASSERT_TRUE(WaitUntil(
      [&] { return AsMap(announced("Metadata")).value("xesam:title").toString() == "Song 2"; }));
  EXPECT_EQ(announced("PlaybackStatus").toString(), "Playing");

  // The volume is the volume slider's, both ways.
  const QDBusMessage set = CallAndWait(
      client, QString::fromLatin1(desktop::kMprisService), QString::fromLatin1(desktop::kMprisPath),
      "org.freedesktop.DBus.Properties", "Set",
      {"org.mpris.MediaPlayer2.Player", "Volume", QVariant::fromValue(QDBusVariant(0.25))});
  ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
  // The slider holds the volume negated and in percent: 0.25 on the bus is -25 here and 25 in the
  // engine, and -70 on the slider is 0.7 on the bus.
  EXPECT_EQ(C().SliderVolume->value(), -25);
  DWORD volume = 0;
  // Only the volume is wanted; the null pointers leave out the frequency and the panning.
  BASS_ChannelGetAttributes(window->State().CurrentChannel, nullptr, &volume, nullptr);
  EXPECT_EQ(volume, 25u);
  ASSERT_TRUE(WaitUntil([&] { return announced("Volume").toDouble() == 0.25; }));
  C().SliderVolume->setValue(-70);
  // An exact comparison of doubles: it holds for the double nearest to 0.7, which 70 / 100.0
  // gives, but a value with a rounding error added would never end the wait.
  ASSERT_TRUE(WaitUntil([&] { return announced("Volume").toDouble() == 0.7; }));
  EXPECT_DOUBLE_EQ(Player("Volume").toDouble(), 0.7);

  // Nothing changed, nothing announced.
  const size_t before = log.changes.size();
  // Track 2 is still playing here, so a track that merely plays on must not count as a change
  // either.
  Tick(3);
  CallAndWait(client, QString::fromLatin1(desktop::kMprisService),
              QString::fromLatin1(desktop::kMprisPath), "org.freedesktop.DBus.Peer", "Ping");
  EXPECT_EQ(log.changes.size(), before);
}

TEST_F(Mpris, RaiseBringsBackAMinimisedWindow) {
  OpenWindow();
  window->ShowCentred();
  Command("IDC_FS_Minimize");
  // Without this, a window that never became minimised would pass the checks below with Raise
  // doing nothing.
  ASSERT_TRUE(window->windowState() & Qt::WindowMinimized);
  const QDBusMessage reply =
      CallAndWait(client, QString::fromLatin1(desktop::kMprisService),
                  QString::fromLatin1(desktop::kMprisPath), "org.mpris.MediaPlayer2", "Raise");
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  // The window state is a set of flags, so only the minimised bit is tested and the others may be
  // anything.
  EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(Mpris, QuitClosesTheWindowAsItsCloseButtonDoes) {
  OpenWindow();
  const QDBusMessage reply =
      CallAndWait(client, QString::fromLatin1(desktop::kMprisService),
                  QString::fromLatin1(desktop::kMprisPath), "org.mpris.MediaPlayer2", "Quit");
  // The caller gets an ordinary reply, not an error, even though its request shuts the window
  // down.
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(window->ShutDown());
}

}  // namespace
}  // namespace qm::test
