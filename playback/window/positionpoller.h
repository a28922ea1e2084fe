// The 50 ms poller: keeps the door boxes, the position slider, the time label and the ripping
// progress bar in step with the engine, and lists a disc that has become readable.
#pragma once

#include <QObject>
#include <functional>

#include "bass.h"

class QLabel;
class QSlider;
class QTimer;

namespace qm {
struct MainControls;
struct MainState;
}  // namespace qm

namespace qm::cd {
class DrivePanel;
class TrackList;
}  // namespace qm::cd

namespace qm::playback {

class NowPlaying;

class PositionPoller : public QObject {
  Q_OBJECT

 public:
  // Runs on the window's tmrPlaybackPosition and shows the position on the player's slider and
  // time label. refreshTrackList rebuilds the track list from the current drive; emptyList
  // removes every row of the list (used when the disc's door opens under a listed disc).
  PositionPoller(MainControls& controls, MainState& state, cd::DrivePanel& drives,
                 cd::TrackList& tracks, std::function<void()> refreshTrackList,
                 std::function<void()> emptyList);

  // Whether a ripping job runs (its dialog shows the job's progress); none by default.
  void WatchRipping(std::function<bool()> active) { m_ripping = std::move(active); }

  // Told after every tick what the engine and the window show now; may be null.
  void SetNowPlaying(class NowPlaying* nowPlaying) { m_nowPlaying = nowPlaying; }

  // One tick of tmrPlaybackPosition. An unexpected failure inside switches the timer off.
  void Tick();

 private:
  void RunTick();
  void UpdateDoorBoxes();
  void ForgetEjectedDisc();
  void ShowPosition(DWORD channel);

  QTimer* m_timer;
  QSlider* m_position;
  QLabel* m_time;
  MainState& m_s;
  cd::DrivePanel& m_drives;
  cd::TrackList& m_tracks;
  std::function<void()> m_refreshTrackList;
  std::function<void()> m_emptyList;
  NowPlaying* m_nowPlaying = nullptr;
  std::function<bool()> m_ripping = [] { return false; };
};

}  // namespace qm::playback
