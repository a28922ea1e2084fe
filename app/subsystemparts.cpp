// The window's parts: the drive chooser and door, the track list, the player and its poller, the
// ripping job and the settings, each connected to its own controls.
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <QTreeWidget>

#include "disclookupview.h"
#include "drivechooser.h"
#include "drivepanel.h"
#include "extraction.h"
#include "formatpanel.h"
#include "maincontrols.h"
#include "modsettings.h"
#include "nowplaying.h"
#include "optionspanel.h"
#include "player.h"
#include "positionpoller.h"
#include "ripjob.h"
#include "tracklist.h"
#include "windowparts.h"
#include "wmarates.h"

namespace qm {
namespace {

class SubsystemParts : public WindowParts {
 public:
  SubsystemParts(MainControls& controls, MainState& state, IMovie& movie)
      : m_controls(controls),
        m_format(controls),
        m_options(controls),
        m_chooser(controls),
        m_trackList(controls, state, movie),
        m_drives(controls, state, movie, m_trackList),
        m_player(controls, state, m_trackList),
        m_nowPlaying(m_trackList, state, movie),
        m_poller(
            controls, state, m_drives, m_trackList, [this] { m_trackList.RefreshTrackList(); },
            [this] { EmptyTrackList(); }),
        m_ripJob({controls.frmMain, m_format, m_options, m_trackList}, state),
        m_settings(m_format, m_options, m_chooser, controls.frmMain),
        m_lookup(m_trackList, m_options, state, controls.frmMain) {
    QObject::connect(&m_trackList, &cd::TrackList::Listed, &m_lookup,
                     &cd::DiscLookupView::DiscListed);
    QObject::connect(&m_player, &playback::Player::trackStarted, &m_player,
                     [this](quint32 channel, int track) { m_nowPlaying.Started(channel, track); });
    m_poller.SetNowPlaying(&m_nowPlaying);
  }

  bool LoadFileFormat(QString* error) override { return m_settings.LoadFileFormat(error); }
  bool EnumerateDrives(QString* error) override { return m_drives.EnumerateDrives(error); }
  void LoadWMAEncoderRates() override { ripping::LoadWMAEncoderRates(m_format); }
  bool LoadSettings(QString* error) override { return m_settings.LoadSettings(error); }
  bool SaveSettings(QString* error) override { return m_settings.SaveSettings(error); }
  void ToggleDoorLock() override { m_drives.ToggleDoorLock(); }
  void ToggleDoor() override { m_drives.ToggleDoor(); }
  void ExtractCommand() override { m_ripJob.ExtractCommand(); }
  void Play() override { m_player.Play(); }
  void Stop() override { m_player.Stop(); }
  void Pause() override { m_player.Pause(); }
  void Next() override { m_player.Next(); }
  void Previous() override { m_player.Previous(); }
  void Begin() override { m_player.Begin(); }
  void End() override { m_player.End(); }
  void Shutdown() override { m_controls.tmrPlaybackPosition->stop(); }
  bool SelectDrive(const QString& name) override { return m_drives.SelectDriveNamed(name); }
  void TickAllTracks() override { m_trackList.TickAllRows(); }

 private:
  // The door opened under a listed disc: forget its rows so that closing the door lists the disc
  // again by itself.
  void EmptyTrackList() { m_trackList.Empty(); }

  MainControls& m_controls;
  FormatPanel m_format;
  OptionsPanel m_options;
  DriveChooser m_chooser;
  cd::TrackList m_trackList;
  cd::DrivePanel m_drives;
  playback::Player m_player;
  playback::NowPlaying m_nowPlaying;
  playback::PositionPoller m_poller;
  ripping::RipJob m_ripJob;
  settings::ModSettings m_settings;
  cd::DiscLookupView m_lookup;
};

}  // namespace

WindowPartsFactory DefaultWindowPartsFactory() {
  return [](MainControls& controls, MainState& state, IMovie& movie) {
    return std::make_unique<SubsystemParts>(controls, state, movie);
  };
}

}  // namespace qm
