// The window's player as the media-player interface sees it: the state comes from what the skin
// is shown (the same play state, track and texts), the commands are the skin's own commands.
#pragma once

#include <functional>

#include "bass.h"
#include "discmetadata.h"
#include "mprisplayer.h"

class QSlider;
class QWidget;

namespace qm {
struct MainState;
}

namespace qm::cd {
class TrackList;
}

namespace qm::playback {
class NowPlaying;
class Player;
}  // namespace qm::playback

namespace qm::desktop {

struct WindowPlayerParts {
  QWidget* window;
  playback::Player& player;
  playback::NowPlaying& nowPlaying;
  const cd::TrackList& tracks;
  const MainState& state;
  QSlider* volume;  // SliderVolume: -100 (loudest) to 0
  // Raises a command as the skin movie does ("IDC_FS_Play").
  std::function<void(const char*)> command;
};

// The skin command of a transport command.
const char* SkinCommandFor(MprisCommand command);

class WindowPlayer : public MprisPlayer {
 public:
  explicit WindowPlayer(WindowPlayerParts parts) : m_p(std::move(parts)) {}

  MprisState State() const override;
  qint64 PositionUs() const override;
  void Command(MprisCommand command) override;
  void SetPositionUs(qint64 us) override;
  void SetVolume(double volume) override;
  void Raise() override;
  void Quit() override;

 private:
  MprisTrack Track(PlayStatus status) const;
  // The disc's texts as a rip tags them (a track's own performer included), read once a stream.
  const metadata::DiscMetadata& Disc() const;

  WindowPlayerParts m_p;
  mutable DWORD m_discChannel = 0;
  mutable metadata::DiscMetadata m_disc;
};

}  // namespace qm::desktop
