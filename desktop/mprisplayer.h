// What the media-player interface needs of the player: its state, read from the engine when
// asked, and the transport commands, which the window runs as the skin's own.
#pragma once

#include <QString>
#include <QtGlobal>

namespace qm::desktop {

enum class PlayStatus { Stopped, Playing, Paused };

struct MprisTrack {
  int number = 0;  // 1-based; 0: no track is heard
  QString title;
  QString artist;
  QString album;
  QString artUrl;  // empty while no cover is known
  qint64 lengthUs = 0;

  bool operator==(const MprisTrack&) const = default;
};

struct MprisState {
  PlayStatus status = PlayStatus::Stopped;
  MprisTrack track;
  bool canPlay = false;  // the list holds a track and no rip runs
  bool canSeek = false;  // a stream is heard
  double volume = 0;     // 0 to 1

  bool operator==(const MprisState&) const = default;
};

enum class MprisCommand { Play, Pause, Stop, Next, Previous };

class MprisPlayer {
 public:
  virtual ~MprisPlayer() = default;
  virtual MprisState State() const = 0;
  virtual qint64 PositionUs() const = 0;
  virtual void Command(MprisCommand command) = 0;
  // Moves the stream heard to `us` microseconds from its start.
  virtual void SetPositionUs(qint64 us) = 0;
  virtual void SetVolume(double volume) = 0;
  virtual void Raise() = 0;
  virtual void Quit() = 0;
};

// The MPRIS name of a play status: "Playing", "Paused", "Stopped".
QString PlayStatusName(PlayStatus status);

}  // namespace qm::desktop
