// The window's parts: the drive chooser and door, the track list, the player and its poller, the
// ripping job and the settings, each connected to its own controls.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>

#include "applog.h"
#include "desktopsession.h"
#include "disclookupview.h"
#include "drivechooser.h"
#include "drivepanel.h"
#include "extraction.h"
#include "formatpanel.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "modsettings.h"
#include "movie.h"
#include "moviehost.h"
#include "nowplaying.h"
#include "optionspanel.h"
#include "player.h"
#include "positionpoller.h"
#include "ripjob.h"
#include "ripreport.h"
#include "tracklist.h"
#include "trackloop.h"
#include "windowparts.h"
#include "wmarates.h"

namespace qm {
namespace {

class SubsystemParts : public WindowParts {
 public:
  SubsystemParts(MainControls& controls, MainState& state, IMovie& movie)
      : m_controls(controls),
        m_state(state),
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
        m_ripJob(
            {controls.frmMain, m_format, m_options, m_trackList, [this] { return RipNotes(); },
             controls.Flash, [this] { m_desktop.RipStarted(); },
             [this](const ripping::JobSummary& summary, const verify::RipReport& report,
                    bool cancelled) { m_desktop.RipEnded(RipEndOf(summary, report, cancelled)); }},
            state),
        m_settings(m_format, m_options, m_chooser, controls.frmMain),
        m_lookup(m_trackList, m_options, state, controls.frmMain),
        m_desktop({controls.frmMain, m_player, m_nowPlaying, m_trackList, state,
                   controls.SliderVolume, [&controls](const char* command) {
                     // The desktop's commands are the skin's: the same dispatcher runs them.
                     if (auto* movie = qobject_cast<skin::MovieHost*>(controls.Flash))
                       movie->fsCommand(QString::fromLatin1(command), QString());
                   }}) {
    QObject::connect(&m_trackList, &cd::TrackList::Listed, &m_lookup,
                     &cd::DiscLookupView::DiscListed);
    // The Now Playing strip shows the release's cover in place of the disc while there is one.
    QObject::connect(
        &m_lookup, &cd::DiscLookupView::CoverChanged, &m_lookup, [&movie](const QString& file) {
          movie.SetVariable(QString::fromLatin1(kCoverVariable),
                            file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString());
        });
    QObject::connect(&m_player, &playback::Player::trackStarted, &m_player,
                     [this](quint32 channel, int track) { m_nowPlaying.Started(channel, track); });
    m_poller.SetNowPlaying(&m_nowPlaying);
    m_poller.WatchRipping([this] { return m_ripJob.RippingActive(); });
    m_nowPlaying.WatchRipping([this] { return m_ripJob.RippingActive(); });
    // Save shows whether the panels hold choices that are not saved.
    QObject::connect(&m_settings, &settings::ModSettings::unsavedChanged, &m_settings,
                     [&movie](bool unsaved) {
                       movie.SetVariable(QString::fromLatin1(kUnsavedVariable),
                                         unsaved ? QStringLiteral("1") : QStringLiteral("0"));
                     });
    WatchEdits(controls.frFileFormat);
    WatchEdits(controls.frGeneralOptions);
    QObject::connect(controls.cmbCDDrives, &QComboBox::currentIndexChanged, &m_settings,
                     &settings::ModSettings::CheckUnsaved);
  }

  bool LoadFileFormat(QString* error) override { return m_settings.LoadFileFormat(error); }
  bool EnumerateDrives(QString* error) override { return m_drives.EnumerateDrives(error); }
  void LoadWMAEncoderRates() override { ripping::LoadWMAEncoderRates(m_format); }
  bool LoadSettings(QString* error) override { return m_settings.LoadSettings(error); }
  bool SaveSettings(QString* error) override { return m_settings.SaveSettings(error); }
  void ToggleDoorLock() override { m_drives.ToggleDoorLock(); }
  void ToggleDoor() override { m_drives.ToggleDoor(); }
  void ExtractCommand() override {
    // However the job ended, thrown out included, the machine may sleep again.
    const auto over = qScopeGuard([this] { m_desktop.RipOver(); });
    m_ripJob.ExtractCommand();
  }
  bool RippingActive() const override { return m_ripJob.RippingActive(); }
  void Play() override {
    // With no row selected, Play starts from the first track rather than doing nothing.
    if (BASS_ChannelIsActive(m_state.CurrentChannel) != BASS_ACTIVE_PAUSED &&
        m_trackList.SelectedRow() == 0 && m_trackList.RowCount() > 0)
      m_trackList.SelectRow(1);
    m_player.Play();
  }
  void Stop() override { m_player.Stop(); }
  void Pause() override { m_player.Pause(); }
  void Next() override { m_player.Next(); }
  void Previous() override { m_player.Previous(); }
  void Begin() override { m_player.Begin(); }
  void End() override { m_player.End(); }
  void Shutdown() override { m_controls.tmrPlaybackPosition->stop(); }
  bool SelectDrive(const QString& name) override { return m_drives.SelectDriveNamed(name); }
  void TickAllTracks() override { m_trackList.TickAllRows(); }
  QStringList UnsavedSettings() const override { return m_settings.UnsavedNames(); }
  bool AskToSaveBeforeReload() const override { return m_settings.ShouldAskBeforeReload(); }
  void KeepUnsaved() override { m_settings.KeepUnsaved(); }

 private:
  // Every edit of a saved setting's control compares the panels with the store again.
  void WatchEdits(QWidget* panel) {
    // m_settings is the context of these connections, so they end with it even if the controls
    // live on. findChildren searches the whole subtree and so reaches the controls on the format
    // pages, but a control added after construction is not watched.
    const auto check = [this] { m_settings.CheckUnsaved(); };
    for (QComboBox* box : panel->findChildren<QComboBox*>())
      QObject::connect(box, &QComboBox::currentIndexChanged, &m_settings, check);
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
      if (button->isCheckable())
        QObject::connect(button, &QAbstractButton::toggled, &m_settings, check);
    for (QLineEdit* box : panel->findChildren<QLineEdit*>())
      QObject::connect(box, &QLineEdit::textChanged, &m_settings, check);
  }

  // A job started while the panels hold unsaved choices rips with those, and its log says so.
  QStringList RipNotes() const {
    // m_ripJob calls this through a lambda, so the names are read when the job asks. m_settings is
    // declared after m_ripJob, so the job's constructor must not ask. Two unsaved names A and B
    // give one note ending in "for: A, B".
    const QStringList unsaved = m_settings.UnsavedNames();
    if (unsaved.isEmpty()) return {};
    const QString note =
        QStringLiteral("settings not saved; this rip uses what the panels show for: ") +
        unsaved.join(QStringLiteral(", "));
    qCInfo(lcApp).noquote() << "rip with" << note;
    return {note};
  }

  desktop::RipEnd RipEndOf(const ripping::JobSummary& summary, const verify::RipReport& report,
                           bool cancelled) const {
    return {report.disc.album.value,  summary.ripped, summary.failed,
            summary.notWritten,       cancelled,      verify::RipSummary(report),
            m_options.ExtractFolder()};
  }

  // The door opened under a listed disc: forget its rows so that closing the door lists the disc
  // again by itself.
  void EmptyTrackList() { m_trackList.Empty(); }

  MainControls& m_controls;
  MainState& m_state;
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
  desktop::DesktopSession m_desktop;
};

}  // namespace

WindowPartsFactory DefaultWindowPartsFactory() {
  // The controls must be complete when the factory is called: the constructor searches the panels
  // and connects what it finds there.
  return [](MainControls& controls, MainState& state, IMovie& movie) {
    return std::make_unique<SubsystemParts>(controls, state, movie);
  };
}

}  // namespace qm
