#include "windowplayer.h"

#include <QSlider>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "discmetadatareader.h"
#include "mainstate.h"
#include "nowplaying.h"
#include "player.h"
#include "tracklist.h"

namespace qm::desktop {
namespace {

PlayStatus StatusNamed(const QString& name) {
  if (name == QLatin1String("playing")) return PlayStatus::Playing;
  if (name == QLatin1String("paused")) return PlayStatus::Paused;
  return PlayStatus::Stopped;
}

qint64 Microseconds(double seconds) {
  return static_cast<qint64>(std::llround(seconds * 1e6));
}

}  // namespace

const char* SkinCommandFor(MprisCommand command) {
  switch (command) {
    case MprisCommand::Play: return "IDC_FS_Play";
    case MprisCommand::Pause: return "IDC_FS_Pause";
    case MprisCommand::Stop: return "IDC_FS_Stop";
    case MprisCommand::Next: return "IDC_FS_Next";
    case MprisCommand::Previous: return "IDC_FS_Previous";
  }
  return "";
}

MprisState WindowPlayer::State() const {
  MprisState s;
  s.status = StatusNamed(m_p.nowPlaying.PlayState());
  s.track = Track(s.status);
  // The skin's transport is live when the list holds a track; a rip holds every command.
  s.canPlay = m_p.tracks.RowCount() > 0 && !m_p.nowPlaying.Ripping();
  s.canSeek = s.status != PlayStatus::Stopped && s.track.lengthUs > 0;
  s.volume = m_p.volume ? std::abs(m_p.volume->value()) / 100.0 : 0;
  return s;
}

MprisTrack WindowPlayer::Track(PlayStatus status) const {
  MprisTrack t;
  const int track = status == PlayStatus::Stopped ? -1 : m_p.nowPlaying.PlayingTrack();
  if (track < 0) return t;
  t.number = track + 1;
  t.title = m_p.tracks.TrackTitle(track);
  t.artist = Disc().TrackArtist(t.number).value;
  if (t.artist.isEmpty()) t.artist = m_p.tracks.Artist();
  t.album = m_p.tracks.Album();
  t.lengthUs = Microseconds(m_p.nowPlaying.LengthSeconds());
  return t;
}

const metadata::DiscMetadata& WindowPlayer::Disc() const {
  if (m_discChannel != m_p.state.CurrentChannel) {
    m_discChannel = m_p.state.CurrentChannel;
    m_disc = cd::ReadDiscMetadata(DWORD(m_p.state.CurrentDrive));
    metadata::FillMissing(m_disc, m_p.state.ListedDisc);
  }
  return m_disc;
}

qint64 WindowPlayer::PositionUs() const {
  return Microseconds(m_p.nowPlaying.PositionSeconds());
}

void WindowPlayer::Command(MprisCommand command) {
  if (m_p.command) m_p.command(SkinCommandFor(command));
}

void WindowPlayer::SetPositionUs(qint64 us) {
  // A rip's stream is not the player's: the skin's controls are held meanwhile, and so is this.
  if (m_p.nowPlaying.Ripping()) return;
  m_p.player.SeekTo(double(us) / 1e6);
}

void WindowPlayer::SetVolume(double volume) {
  if (!m_p.volume) return;
  const int value = -static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100));
  // Moved as the user moves the thumb: a tracking slider raises its move action, on which the
  // player sets the stream's volume.
  m_p.volume->setSliderPosition(value);
}

void WindowPlayer::Raise() {
  if (!m_p.window) return;
  m_p.window->setWindowState(m_p.window->windowState() & ~Qt::WindowMinimized);
  m_p.window->show();
  m_p.window->raise();
  m_p.window->activateWindow();
}

void WindowPlayer::Quit() {
  if (m_p.command) m_p.command("IDC_FS_Close");
}

}  // namespace qm::desktop
