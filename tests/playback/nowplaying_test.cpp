// What the skin is told about the player: read from the engine and the list, written on change.
#include "nowplaying.h"

#include <QLineEdit>
#include <QSlider>
#include <QTreeWidget>

#include "playbackfixture.h"
#include "player.h"

namespace qm::playback::test {
namespace {

// A stalled stream is waiting for data and goes on by itself, so it still counts as playing. The
// ripping flag outweighs the engine's state.
TEST(PlayStateNameTest, EachEngineStateHasItsName) {
  struct Case {
    DWORD engine;
    bool ripping;
    const char* name;
  };
  const Case cases[] = {
      {BASS_ACTIVE_PLAYING, false, "playing"},
      {BASS_ACTIVE_STALLED, false, "playing"},
      {BASS_ACTIVE_PAUSED, false, "paused"},
      {BASS_ACTIVE_STOPPED, false, "stopped"},
      // A ripping job's decoding stream is not heard.
      {BASS_ACTIVE_PLAYING, true, "stopped"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayStateName(c.engine, c.ripping), QLatin1String(c.name)) << c.engine << c.ripping;
}

// The low 16 bits are the left side and the high 16 bits the right, with 32768 as full scale. So
// 6000 gives 6000 * 100 / 32768 = 18.3, shown as 18, and 3000 gives 9. The value 0xffff would come
// to nearly 200 and is held at 100.
TEST(LevelPercentTest, EachHalfOfTheWordIsOneSide) {
  struct Case {
    DWORD word;
    int left, right;
  };
  const Case cases[] = {
      {0, 0, 0},
      {32768u | (16384u << 16), 100, 50},
      {6000u | (3000u << 16), 18, 9},
      {0xffffu | (0xffffu << 16), 100, 100},  // above full scale still reads 100
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelPercent(c.word, false), c.left) << std::hex << c.word;
    EXPECT_EQ(LevelPercent(c.word, true), c.right) << std::hex << c.word;
  }
}

class NowPlayingTest : public PlaybackTest {
 protected:
  // Goes through the writes in order, so a later value replaces an earlier one. The map is a copy
  // and has to be fetched again after a Refresh; indexing it with a name that was not written
  // gives an empty string.
  std::map<QString, QString> Last() const {
    std::map<QString, QString> last;
    for (const auto& [name, value] : m_movie.writes) last[name] = value;
    return last;
  }
  // Adds the comparison as 0 or 1. Counts repeated writes, which Last() hides.
  int WritesOf(const char* name) const {
    int count = 0;
    for (const auto& write : m_movie.writes) count += write.first == QLatin1String(name);
    return count;
  }
};

TEST_F(NowPlayingTest, TellsTheTrackTheStateAndTheTimesAndWritesOnlyChanges) {
  qm::test::FixtureDisc disc = qm::test::AudioDisc({3.0, 2.0});
  disc.title = "Album";
  disc.performer = "Band";
  disc.tracks[1].title = "Second Song";
  InsertDisc(disc);
  ListTracks();
  Player player(m_c, m_state, *m_tracks);
  NowPlaying now(*m_tracks, m_state, m_movie);
  // Connected before Play, so that the start of the track reaches NowPlaying with its channel and
  // track.
  QObject::connect(&player, &Player::trackStarted,
                   [&now](quint32 channel, int track) { now.Started(channel, track); });

  now.Refresh();
  auto last = Last();
  EXPECT_EQ(last["_root.PlayState"], QStringLiteral("stopped"));
  // A row list alone names no track: the number stays empty until one is started, while artist and
  // album come from the disc at once.
  EXPECT_EQ(last["_root.TrackNumber"], QString());
  EXPECT_EQ(last["_root.Artist"], QStringLiteral("Band"));
  EXPECT_EQ(last["_root.Album"], QStringLiteral("Album"));

  m_c.SliderVolume->setValue(-100);  // full volume: the levels are those of the disc
  SelectRow(2);
  player.Play();
  // The first moments of a stream can read as silence, so this refreshes again and again until a
  // level above zero has been written.
  ASSERT_TRUE(WaitFor([&] {
    now.Refresh();
    return Last()["_root.LevelLeft"].toInt() > 0;
  })) << Last()["_root.PlayState"].toStdString();
  last = Last();
  EXPECT_EQ(last["_root.PlayState"], QStringLiteral("playing"));
  EXPECT_EQ(last["_root.TrackNumber"], QStringLiteral("2"));
  EXPECT_EQ(last["_root.TrackTitle"], QStringLiteral("Second Song"));
  EXPECT_EQ(last["_root.LengthText"], QStringLiteral("00:02"));
  EXPECT_FALSE(last["_root.PositionText"].isEmpty());
  EXPECT_NEAR(last["_root.LevelLeft"].toInt(), 18, 2);  // the tone peaks near 6000 of 32768

  // Nothing changed, nothing written.
  player.Pause();
  now.Refresh();
  // Counted after the Refresh that reports the pause; the two that follow find the same state and
  // must add nothing.
  const size_t writes = m_movie.writes.size();
  now.Refresh();
  now.Refresh();
  EXPECT_EQ(m_movie.writes.size(), writes);
  EXPECT_EQ(Last()["_root.PlayState"], QStringLiteral("paused"));
  EXPECT_EQ(Last()["_root.LevelLeft"], QStringLiteral("0"));  // nothing heard while paused
  EXPECT_EQ(WritesOf("_root.LengthText"), 2);                 // empty, then 00:02

  // Stopping empties the track number and the position again, as before the first start.
  player.Stop();
  now.Refresh();
  last = Last();
  EXPECT_EQ(last["_root.PlayState"], QStringLiteral("stopped"));
  EXPECT_EQ(last["_root.TrackNumber"], QString());
  EXPECT_EQ(last["_root.PositionText"], QString());
}

}  // namespace
}  // namespace qm::playback::test
