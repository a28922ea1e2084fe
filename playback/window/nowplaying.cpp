/*
 * Turns the engine's stream state into text and numbers for the skin's movie. Started records
 * which track belongs to which stream, and Refresh, run from the position poller's tick, reads the
 * engine, formats the values and passes them to Write, which drops those that have not changed.
 * The current stream handle comes from the shared MainState, so a recorded track counts only while
 * its handle is still the current one.
 */
#include "nowplaying.h"

#include <algorithm>
#include <cmath>

#include "mainstate.h"
#include "movie.h"
#include "seconds2hms.h"
#include "tracklist.h"

namespace qm::playback {
namespace {

QString Hms(double seconds) {
  // Rounded as the time label rounds: a half second goes to the even neighbour.
  return cd::Seconds2HMS(static_cast<int32_t>(std::nearbyint(std::max(0.0, seconds))));
}

}  // namespace

QString PlayStateName(DWORD engineState, bool ripping) {
  if (ripping) return QStringLiteral("stopped");
  switch (engineState) {
    // A stalled stream is waiting for data and will go on by itself, so it still shows as playing.
    case BASS_ACTIVE_PLAYING:
    case BASS_ACTIVE_STALLED: return QStringLiteral("playing");
    case BASS_ACTIVE_PAUSED: return QStringLiteral("paused");
    default: return QStringLiteral("stopped");
  }
}

int LevelPercent(DWORD levelWord, bool right) {
  // Adding half of 32768 rounds to the nearest percent: a peak of 164 gives 32784 / 32768 = 1,
  // while 163 gives 0. The cap holds halves above 32768 to 100.
  const DWORD peak = right ? (levelWord >> 16) & 0xffff : levelWord & 0xffff;
  return static_cast<int>(std::min<DWORD>(100, (peak * 100 + 16384) / 32768));
}

NowPlaying::NowPlaying(const cd::TrackList& tracks, MainState& state, IMovie& movie)
    : m_tracks(tracks), m_s(state), m_movie(movie) {}

void NowPlaying::Started(DWORD channel, int track) {
  m_channel = channel;
  m_track = channel != 0 ? track : -1;
}

// Player reports the hidden audio before track 1 as track -1, so it reads as no track here and its
// number and title stay empty.
int NowPlaying::PlayingTrack() const {
  return m_channel != 0 && m_channel == m_s.CurrentChannel ? m_track : -1;
}

QString NowPlaying::PlayState() const {
  return PlayStateName(BASS_ChannelIsActive(m_s.CurrentChannel), m_ripping());
}

double NowPlaying::PositionSeconds() const {
  // Ripping also reads as stopped, so a job's decoding stream never gives a position here.
  if (PlayState() == QLatin1String("stopped")) return 0;
  const QWORD at = BASS_ChannelGetPosition(m_s.CurrentChannel);
  return at == static_cast<QWORD>(-1) ? 0 : BASS_ChannelBytes2Seconds(m_s.CurrentChannel, at);
}

double NowPlaying::LengthSeconds() const {
  if (PlayState() == QLatin1String("stopped")) return 0;
  const QWORD bytes = BASS_StreamGetLength(m_s.CurrentChannel);
  return bytes == static_cast<QWORD>(-1) ? 0 : BASS_ChannelBytes2Seconds(m_s.CurrentChannel, bytes);
}

void NowPlaying::Refresh() {
  const DWORD channel = m_s.CurrentChannel;
  const QString state = PlayState();
  const bool heard = state != QLatin1String("stopped");
  // While nothing is heard the track is -1 and the times and levels keep their empty and zero
  // defaults, which clears the previous track from the skin.
  const int track = heard ? PlayingTrack() : -1;

  QString position, length;
  int left = 0, right = 0;
  if (heard) {
    const QWORD bytes = BASS_StreamGetLength(channel);
    const QWORD at = BASS_ChannelGetPosition(channel);
    if (bytes != static_cast<QWORD>(-1)) length = Hms(BASS_ChannelBytes2Seconds(channel, bytes));
    if (at != static_cast<QWORD>(-1)) position = Hms(BASS_ChannelBytes2Seconds(channel, at));
    const DWORD level = BASS_ChannelGetLevel(channel);
    if (level != static_cast<DWORD>(-1)) {
      left = LevelPercent(level, false);
      right = LevelPercent(level, true);
    }
  }
  // The order lets the skin read a consistent picture when the state arrives.
  Write(kTrackNumberVariable, track >= 0 ? QString::number(track + 1) : QString());
  Write(kTrackTitleVariable, track >= 0 ? m_tracks.TrackTitle(track) : QString());
  Write(kLengthTextVariable, length);
  Write(kPositionTextVariable, position);
  Write(kArtistVariable, m_tracks.Artist());
  Write(kAlbumVariable, m_tracks.Album());
  Write(kLevelLeftVariable, QString::number(left));
  Write(kLevelRightVariable, QString::number(right));
  Write(kPlayStateVariable, state);
  if (m_refreshed) m_refreshed();
}

void NowPlaying::Write(const char* name, const QString& value) {
  const QString key = QString::fromLatin1(name);
  const auto it = m_written.find(key);
  // The first write of a name goes through even when the value is empty. The comparison is with
  // the last value sent from here, so a change made inside the movie is not noticed.
  if (it != m_written.end() && it->second == value) return;
  m_written[key] = value;
  m_movie.SetVariable(key, value);
}

}  // namespace qm::playback
