// The player: plays the disc's tracks as the track list names them, with the transport
// commands, the three sliders of the player panel, fade-out, the advance at the end of a track
// and the report of a disc read error.
#pragma once

#include <QObject>
#include <cstdint>

#include "bass.h"
#include "navigation.h"
#include "syncrelay.h"

class QLabel;
class QProxyStyle;
class QSlider;
class QWidget;

namespace qm {
struct MainControls;
struct MainState;
}  // namespace qm

namespace qm::cd {
class TrackList;
}

namespace qm::playback {

// Time the fade-out takes to silence the stream.
constexpr DWORD kFadeOutMs = 5000;

class Player : public QObject, private SyncReceiver {
  Q_OBJECT

 public:
  // Connects the player panel's sliders and the buttons 1, 2 and 8 of the legacy strip; plays
  // the rows of `tracks`.
  Player(MainControls& controls, MainState& state, cd::TrackList& tracks);
  ~Player() override;

  // Starts track `track` (engine index) of the current drive from its beginning.
  void PlayTrack(int32_t track);
  // Plays the row after the selected one, wrapping to the first. The argument is the track
  // that ended; the list's selection decides what follows.
  void PlayNextTrack(int32_t lCurrentTrackNumber);
  // Stops the stream after a read error and tells the user.
  void CDError();
  // Slides the volume to silence; the end of the slide moves on to the next track.
  void FadeOut();

  void Play();
  void Stop();
  void Pause();
  void Next();
  void Previous();
  void Begin();
  void End();

  // Moves the stream heard to `seconds` from its start, as a click on the position slider does.
  void SeekTo(double seconds);

  // The fade-out time; the program keeps kFadeOutMs, tests shorten it.
  void SetFadeOutMs(DWORD ms) { m_fadeOutMs = ms; }

 signals:
  // A stream was made for engine track `track`; channel 0 when none could be made.
  void trackStarted(quint32 channel, int track);
  // The position of the stream heard was moved (the position slider, or SeekTo).
  void positionSet();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DWORD CurrentStream() const override;
  void OnSyncEvent(const SyncEvent& event) override;

  void Navigate(NavCommand command);
  void PlaySelectedRow();
  void PauseOrResume();
  void SetSyncs(int32_t track);

  void OnVolumeScroll();
  void OnVolumeChange();
  void OnBalanceScroll();
  void OnPositionClick();

  QWidget* m_window;
  QSlider* m_volume;
  QLabel* m_volumeLabel;
  QSlider* m_balance;
  QLabel* m_balanceLabel;
  QSlider* m_position;
  MainState& m_s;
  cd::TrackList& m_tracks;
  DWORD m_fadeOutMs = kFadeOutMs;
  // The stream whose read error has been reported (or is being reported), so that one error
  // shows one message even while the message box is open.
  DWORD m_reportedErrorStream = 0;
  // The position slider's style: a press on its groove jumps there.
  QProxyStyle* m_jumpStyle = nullptr;
};

}  // namespace qm::playback
