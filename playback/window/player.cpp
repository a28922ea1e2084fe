#include "player.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

#include "dialogservice.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "playbacklog.h"
#include "playbackmath.h"
#include "tracklist.h"

namespace qm::playback {
namespace {

// A press on a slider's groove moves the handle to the press, as desktop players do, instead
// of stepping a page towards it; the drag goes on from there. A press on the handle itself
// grabs it where it is.
class JumpToClickStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return jump ? Qt::LeftButton : Qt::NoButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
  bool jump = true;
};

bool OnHandle(const QSlider* slider, const QPoint& at) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  option.upsideDown = slider->orientation() == Qt::Horizontal
                          ? slider->invertedAppearance() != (slider->isRightToLeft())
                          : !slider->invertedAppearance();
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  return slider->style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
      .contains(at);
}

// The playing CD stream: auto-free plus the bit 0x10000 the player has always passed.
constexpr DWORD kPlayStreamFlags = 0x50000;
constexpr int kKeepFrequency = -1;
constexpr int kKeepVolume = -1;
constexpr int kKeepPan = -101;

const QString kCdErrorText = QStringLiteral(
    "There was an error playing back an Audio CD stream. Most probable cause is the CD drive "
    "was opened.");

}  // namespace

Player::Player(MainControls& controls, MainState& state, cd::TrackList& tracks)
    : m_window(controls.frmMain),
      m_volume(controls.SliderVolume),
      m_volumeLabel(controls.lblVolume),
      m_balance(controls.SliderBalance),
      m_balanceLabel(controls.lblBalance),
      m_position(controls.SliderPosition),
      m_s(state),
      m_tracks(tracks) {
  RegisterSyncReceiver(this);
  connect(&m_tracks, &cd::TrackList::rowActivated, this, [this] { PlaySelectedRow(); });
  connect(m_volume, &QAbstractSlider::actionTriggered, this, [this] { OnVolumeScroll(); });
  connect(m_volume, &QAbstractSlider::valueChanged, this, [this] { OnVolumeChange(); });
  connect(m_balance, &QAbstractSlider::actionTriggered, this, [this] { OnBalanceScroll(); });
  // Presses anywhere on the position slider, not only on its handle, hold the poller off.
  m_position->installEventFilter(this);
  m_jumpStyle = new JumpToClickStyle;
  m_jumpStyle->setParent(m_position);
  m_position->setStyle(m_jumpStyle);
  connect(controls.cmdButton[1], &QPushButton::clicked, this, [this] { PauseOrResume(); });
  connect(controls.cmdButton[2], &QPushButton::clicked, this, [this] { Stop(); });
  connect(controls.cmdButton[8], &QPushButton::clicked, this, [this] { FadeOut(); });
}

Player::~Player() {
  UnregisterSyncReceiver(this);
}

void Player::PlayTrack(int32_t track) {
  BASS_ChannelStop(m_s.CurrentChannel);
  // The hidden audio's row (index -1) plays the sectors before track 1.
  const DWORD engineTrack = track < 0 ? BASS_CD_TRACK_HIDDEN : static_cast<DWORD>(track);
  m_s.CurrentChannel =
      BASS_CD_StreamCreate(static_cast<DWORD>(m_s.CurrentDrive), engineTrack, kPlayStreamFlags);
  emit trackStarted(m_s.CurrentChannel, track);
  if (m_s.CurrentChannel == 0) {
    qCWarning(lcPlayback) << "no stream for track" << track << "of drive" << m_s.CurrentDrive
                          << "error" << BASS_ErrorGetCode();
    return;
  }
  // The pan stays centred whatever the balance slider shows; only the volume carries over.
  BASS_ChannelSetAttributes(m_s.CurrentChannel, kKeepFrequency, EngineVolume(m_volume->value()),
                            kKeepPan);
  // The syncs go on before the stream starts, so a read error in its first block is not lost.
  SetSyncs(track);
  BASS_StreamPlay(m_s.CurrentChannel, TRUE, 0);
}

void Player::SetSyncs(int32_t track) {
  const DWORD user = static_cast<DWORD>(track);
  BASS_ChannelSetSync(m_s.CurrentChannel, BASS_SYNC_ONETIME | BASS_SYNC_END, 0, &EndSyncProc, user);
  BASS_ChannelSetSync(m_s.CurrentChannel, BASS_SYNC_ONETIME | BASS_SYNC_CD_ERROR, 0,
                      &CDErrorSyncProc, 0);
  BASS_ChannelSetSync(m_s.CurrentChannel, BASS_SYNC_ONETIME | BASS_SYNC_SLIDE, 0, &EndSyncProc,
                      user);
}

void Player::PlayNextTrack(int32_t lCurrentTrackNumber) {
  Q_UNUSED(lCurrentTrackNumber);
  Navigate(NavCommand::Next);
}

void Player::CDError() {
  m_reportedErrorStream = m_s.CurrentChannel;
  BASS_ChannelStop(m_s.CurrentChannel);
  BASS_StreamFree(m_s.CurrentChannel);
  Dialogs().MessageBox(m_window, kCdErrorText, QStringLiteral("Error"), DlgIcon::Critical,
                       DlgButtons::Ok);
  m_position->setValue(0);
}

void Player::FadeOut() {
  BASS_ChannelSlideAttributes(m_s.CurrentChannel, kKeepFrequency, 0, kKeepPan, m_fadeOutMs);
}

void Player::Play() {
  // Brings the engine back after a conversion released it; fails harmlessly otherwise.
  BASS_Init(1, 44100, 0, nullptr, nullptr);
  if (BASS_ChannelIsActive(m_s.CurrentChannel) == BASS_ACTIVE_PAUSED) {
    BASS_ChannelResume(m_s.CurrentChannel);
    return;
  }
  PlaySelectedRow();
}

void Player::Stop() {
  BASS_ChannelStop(m_s.CurrentChannel);
}

void Player::Pause() {
  BASS_ChannelPause(m_s.CurrentChannel);
}

void Player::Next() {
  Navigate(NavCommand::Next);
}
void Player::Previous() {
  Navigate(NavCommand::Previous);
}
void Player::Begin() {
  Navigate(NavCommand::Begin);
}
void Player::End() {
  Navigate(NavCommand::End);
}

void Player::Navigate(NavCommand command) {
  const int row = NavigationTarget(command, m_tracks.SelectedRow(), m_tracks.RowCount());
  if (row == 0) return;
  PlayTrack(m_tracks.TrackIndexAt(row - 1));
  m_tracks.SelectRow(row);
}

void Player::PlaySelectedRow() {
  const int row = m_tracks.SelectedRow();
  if (row == 0) return;
  PlayTrack(m_tracks.TrackIndexAt(row - 1));
}

void Player::PauseOrResume() {
  if (BASS_ChannelIsActive(m_s.CurrentChannel) == BASS_ACTIVE_PAUSED)
    BASS_ChannelResume(m_s.CurrentChannel);
  else
    BASS_ChannelPause(m_s.CurrentChannel);
}

void Player::OnVolumeScroll() {
  // actionTriggered comes before the value follows the thumb; the thumb is the truth here.
  const int value = m_volume->sliderPosition();
  BASS_ChannelSetAttributes(m_s.CurrentChannel, kKeepFrequency, EngineVolume(value), kKeepPan);
  m_volumeLabel->setText(VolumeLabelText(value));
}

void Player::OnVolumeChange() {
  m_volumeLabel->setText(VolumeLabelText(m_volume->value()));
}

void Player::OnBalanceScroll() {
  const int value = m_balance->sliderPosition();
  BASS_ChannelSetAttributes(m_s.CurrentChannel, kKeepFrequency, kKeepVolume, value);
  m_balanceLabel->setText(QString::number(value));
}

void Player::OnPositionClick() {
  const QWORD length = BASS_StreamGetLength(m_s.CurrentChannel);
  if (length == static_cast<QWORD>(-1)) return;  // no stream: nothing to seek in
  const uint32_t byte = SeekBytePosition(m_position->value(), static_cast<uint32_t>(length));
  BASS_ChannelSetPosition(m_s.CurrentChannel, byte);
  emit positionSet();
}

void Player::SeekTo(double seconds) {
  const QWORD length = BASS_StreamGetLength(m_s.CurrentChannel);
  if (length == static_cast<QWORD>(-1) || length == 0) return;  // no stream: nothing to seek in
  const double total = BASS_ChannelBytes2Seconds(m_s.CurrentChannel, length);
  if (total <= 0) return;
  const double fraction = std::clamp(seconds / total, 0.0, 1.0);
  // Whole sample frames: 4 bytes of 16-bit stereo.
  const auto byte = static_cast<QWORD>(std::llround(fraction * double(length))) & ~QWORD(3);
  BASS_ChannelSetPosition(m_s.CurrentChannel, byte);
  emit positionSet();
}

bool Player::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_position) {
    if (event->type() == QEvent::MouseButtonPress) {
      m_s.SeekDragging = true;
      const auto* press = static_cast<QMouseEvent*>(event);
      static_cast<JumpToClickStyle*>(m_jumpStyle)->jump =
          !OnHandle(m_position, press->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The slider has its final value by now: tracking moved it while the button was down.
      m_s.SeekDragging = false;
      OnPositionClick();
    }
  }
  return QObject::eventFilter(watched, event);
}

DWORD Player::CurrentStream() const {
  return m_s.CurrentChannel;
}

void Player::OnSyncEvent(const SyncEvent& event) {
  if (event.kind == SyncEvent::Kind::End) {
    PlayNextTrack(static_cast<int32_t>(event.user));
    return;
  }
  if (event.channel == m_reportedErrorStream) {
    qCDebug(lcPlayback) << "read error of stream" << event.channel << "already reported";
    return;
  }
  CDError();
}

}  // namespace qm::playback
