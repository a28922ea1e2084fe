#include "positionpoller.h"

#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <exception>

#include "drivepanel.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "modfunctions.h"
#include "nowplaying.h"
#include "playbacklog.h"
#include "playbackmath.h"
#include "tracklist.h"

namespace qm::playback {

PositionPoller::PositionPoller(MainControls& controls, MainState& state, cd::DrivePanel& drives,
                               cd::TrackList& tracks, std::function<void()> refreshTrackList,
                               std::function<void()> emptyList)
    : m_timer(controls.tmrPlaybackPosition),
      m_position(controls.SliderPosition),
      m_time(controls.lblTrackPosition),
      m_s(state),
      m_drives(drives),
      m_tracks(tracks),
      m_refreshTrackList(std::move(refreshTrackList)),
      m_emptyList(std::move(emptyList)) {
  connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void PositionPoller::Tick() {
  try {
    RunTick();
    if (m_nowPlaying) m_nowPlaying->Refresh();
  } catch (const std::exception& e) {
    qCWarning(lcPlayback) << "position poller stopped by a failure:" << e.what();
    m_timer->stop();
  } catch (...) {
    qCWarning(lcPlayback) << "position poller stopped by an unknown failure";
    m_timer->stop();
  }
}

void PositionPoller::RunTick() {
  UpdateDoorBoxes();
  const bool doorOpen = m_drives.DoorShownOpen();
  if (doorOpen && m_tracks.RowCount() > 0) ForgetEjectedDisc();
  if (m_tracks.RowCount() == 0 && !doorOpen && m_refreshTrackList) m_refreshTrackList();

  const DWORD channel = m_s.CurrentChannel;
  if (BASS_ChannelIsActive(channel) == BASS_ACTIVE_STOPPED) {
    m_position->setValue(0);
    m_time->setText(QString());
    return;
  }
  if (m_s.SeekDragging) return;  // the user holds the slider
  ShowPosition(channel);
}

void PositionPoller::UpdateDoorBoxes() {
  const auto drive = static_cast<DWORD>(m_s.CurrentDrive);
  const bool open = BASS_CD_DoorIsOpen(drive);
  m_drives.ShowDoorState(open, BASS_CD_DoorIsLocked(drive));
}

// The door opened under a listed disc: drop its rows so that closing the door lists the disc
// again. A paused stream is stopped here; a playing one fails its next read and the player
// reports that. A ripping job keeps its list and stream: it reads the rows it was given.
void PositionPoller::ForgetEjectedDisc() {
  if (m_ripping()) return;
  if (BASS_ChannelIsActive(m_s.CurrentChannel) == BASS_ACTIVE_PAUSED)
    BASS_ChannelStop(m_s.CurrentChannel);
  if (m_emptyList) m_emptyList();
  if (m_tracks.RowCount() > 0) m_tracks.Empty();
}

void PositionPoller::ShowPosition(DWORD channel) {
  // Engine byte counts are read as their low 32 bits; an error (all ones) counts as 0.
  const QWORD rawLength = BASS_StreamGetLength(channel);
  const QWORD rawPosition = BASS_ChannelGetPosition(channel);
  const uint32_t length =
      rawLength == static_cast<QWORD>(-1) ? 0 : static_cast<uint32_t>(rawLength);
  const uint32_t position =
      rawPosition == static_cast<QWORD>(-1) ? 0 : static_cast<uint32_t>(rawPosition);
  const float fraction = PositionFraction(position, length);

  // A ripping job's dialog shows the job's own progress; the slider waits for the job's end.
  if (m_ripping()) return;
  m_position->setValue(SliderValueForFraction(fraction));
  if (m_s.StopRequested) return;

  m_time->setText(PositionLabelText(BASS_ChannelBytes2Seconds(channel, position),
                                    BASS_ChannelBytes2Seconds(channel, length)));
}

}  // namespace qm::playback
