// What the skin shows of the player: the play state, the track, its title and the times, and the
// levels of what is heard. Every value comes from the engine and the track list, never from the
// buttons pressed; a movie variable is written only when its value changes.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "bass.h"

namespace qm {
struct MainState;
class IMovie;
}  // namespace qm

namespace qm::cd {
class TrackList;
}

namespace qm::playback {

// The movie variables written here, beside the transport variables of the track list.
inline constexpr char kPlayStateVariable[] = "_root.PlayState";        // playing, paused, stopped
inline constexpr char kTrackNumberVariable[] = "_root.TrackNumber";    // 1-based; empty: none
inline constexpr char kTrackTitleVariable[] = "_root.TrackTitle";      // the track's title
inline constexpr char kPositionTextVariable[] = "_root.PositionText";  // mm:ss heard now
inline constexpr char kLengthTextVariable[] = "_root.LengthText";      // mm:ss of the track
inline constexpr char kArtistVariable[] = "_root.Artist";
inline constexpr char kAlbumVariable[] = "_root.Album";
inline constexpr char kLevelLeftVariable[] = "_root.LevelLeft";    // 0 to 100
inline constexpr char kLevelRightVariable[] = "_root.LevelRight";  // 0 to 100

// The play state of a stream as the skin names it. A decoding stream of a ripping job is not
// heard, so while a job runs the player is stopped.
QString PlayStateName(DWORD engineState, bool ripping);

// A level word of BASS_ChannelGetLevel (left in the low half, right in the high half, each 0 to
// 32768) as percentages.
int LevelPercent(DWORD levelWord, bool right);

class NowPlaying {
 public:
  NowPlaying(const cd::TrackList& tracks, MainState& state, IMovie& movie);

  // The player started engine track `track` on `channel`.
  void Started(DWORD channel, int track);
  // Whether a ripping job runs; none by default.
  void WatchRipping(std::function<bool()> active) { m_ripping = std::move(active); }
  bool Ripping() const { return m_ripping(); }
  // Reads the engine and the window and writes the variables whose values changed.
  void Refresh();
  // The track the current stream plays (engine index), -1 when none.
  int PlayingTrack() const;
  // What Refresh shows, read from the engine now: the play state's name, and the position and
  // length of the stream heard, in seconds (0 while stopped).
  QString PlayState() const;
  double PositionSeconds() const;
  double LengthSeconds() const;
  // Called at the end of every Refresh, after the variables are written; may be empty.
  void SetRefreshed(std::function<void()> refreshed) { m_refreshed = std::move(refreshed); }

 private:
  void Write(const char* name, const QString& value);

  const cd::TrackList& m_tracks;
  MainState& m_s;
  IMovie& m_movie;
  DWORD m_channel = 0;
  int m_track = -1;
  std::function<bool()> m_ripping = [] { return false; };
  std::map<QString, QString> m_written;
  std::function<void()> m_refreshed;
};

}  // namespace qm::playback
