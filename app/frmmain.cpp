#include "frmmain.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "defaults.h"
#include "dialogservice.h"
#include "dispatcher.h"
#include "modhook.h"
#include "moviehost.h"
#include "quillmere_version.h"
#include "skinengine.h"
#include "startupstep.h"

namespace qm {
namespace {

Q_LOGGING_CATEGORY(lcWindow, "quillmere.app.window")

constexpr int kWindowWidth = 700;
constexpr int kWindowHeight = 603;

}  // namespace

FrmMainOptions::FrmMainOptions()
    : createSkinEngine([] { return std::make_unique<skin::SkinEngine>(); }),
      startSystemMove([](QWindow* window) { return window && window->startSystemMove(); }),
      versionMajor(QUILLMERE_VERSION_MAJOR),
      versionMinor(QUILLMERE_VERSION_MINOR),
      revision(QUILLMERE_REVISION) {}

QString VersionText(int major, int minor, int revision) {
  return QStringLiteral("%1.%2.0.%3").arg(major).arg(minor).arg(revision);
}

frmMain::frmMain(FrmMainOptions options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_options(std::move(options)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(kAppTitle);
  m_controls = BuildMainControls(this);
  m_flash = new skin::MovieHost(this);
  m_controls.Flash = m_flash;
  connect(
      m_flash, &skin::MovieHost::FSCommand, this,
      [this](const QString& command, const QString& args) { SkinCommand(*this, command, args); });
  m_parts = m_options.parts(m_controls, m_state, *m_flash);
}

frmMain::~frmMain() = default;

QString frmMain::DataFolder() const {
  return m_options.dataFolder.isEmpty() ? ProgramDataFolder() : m_options.dataFolder;
}

bool frmMain::Create() {
  // Creation steps 1 to 3; a failure here skips the version announcement, not the load.
  const bool prepared = RunStartupStep(kCreateFailurePrefix, this, [this](QString* error) {
    m_state.SkinEngine = m_options.createSkinEngine();
    if (!m_state.SkinEngine) {
      *error = QStringLiteral("The skinning component could not be created");
      return false;
    }
    if (!m_state.SkinEngine->SkinSetupA(2, error) || !m_state.SkinEngine->SkinSetupB(1, error))
      return false;
    m_version = VersionText(m_options.versionMajor, m_options.versionMinor, m_options.revision);
    return true;
  });
  if (!RunLoadSequence()) return false;
  if (prepared) {
    RunStartupStep(kCreateFailurePrefix, this, [this](QString*) {
      m_flash->SetVariable(QStringLiteral("_root.VersionNo"), m_version);
      return true;
    });
  }
  return true;
}

void frmMain::ShowCentred() {
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    move(area.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
  }
  show();
}

void frmMain::closeEvent(QCloseEvent* event) {
  RunShutdownSequence();
  event->accept();
}

void frmMain::RunShutdownSequence() {
  // Shut-down has no failure handling of its own; a failing step is logged and the rest runs.
  auto step = [](const char* what, const std::function<void()>& run) {
    const QString failure = CatchFailure(run);
    if (!failure.isEmpty()) qCWarning(lcWindow) << "shut-down:" << what << "failed:" << failure;
  };
  step("timers", [this] {
    m_controls.tmrPlaybackPosition->stop();
    m_parts->Shutdown();
  });
  step("doors", [this] {
    for (int drive = 0; drive <= m_state.LastDriveIndex; ++drive)
      m_options.engine.CdDoor(static_cast<DWORD>(drive), BASS_CD_DOOR_UNLOCK);
  });
  step("BASS_Stop", [this] { m_options.engine.Stop(); });
  step("BASS_Free", [this] { m_options.engine.Free(); });
  step("StopHook", [this] { StopHook(this); });
  m_shutDown = true;
}

void HideSliderTips(QWidget* slider) {
  // Qt sliders have no value tip of their own; a tooltip set on one would be the only tip.
  if (slider) slider->setToolTip(QString());
}

}  // namespace qm
