#include "frmmain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "applog.h"
#include "defaults.h"
#include "dialogservice.h"
#include "dispatcher.h"
#include "frmripp.h"
#include "mainstate.h"
#include "modhook.h"
#include "moviehost.h"
#include "quillmere_version.h"
#include "screenfit.h"
#include "skinengine.h"
#include "startupstep.h"
#include "windowplace.h"
#include "windowsystemwatch.h"

namespace qm {
namespace {

constexpr int kWindowHeight = 603;
constexpr int kPollMs = 50;
constexpr int kSleepingPollMs = 1000;
constexpr QSize kHelpWindowSize(640, 560);

}  // namespace

FrmMainOptions::FrmMainOptions()
    : createSkinEngine([] { return std::make_unique<skin::SkinEngine>(); }),
      startSystemMove([](QWindow* window) { return window && window->startSystemMove(); }),
      startSystemResize(
          [](QWindow* window) { return window && window->startSystemResize(Qt::BottomEdge); }),
      // Queued: a quit asked for before the event loop runs (a signal during start-up) still
      // ends it.
      quit([] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
      }),
      versionMajor(QUILLMERE_VERSION_MAJOR),
      versionMinor(QUILLMERE_VERSION_MINOR),
      revision(QUILLMERE_REVISION) {}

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
  m_watch = std::make_unique<WindowSystemWatch>(*this);
  // The legacy strip lies under the movie: no key may reach it. The movie takes the keys.
  for (QPushButton* button : m_controls.cmdButton)
    if (button) button->setFocusPolicy(Qt::NoFocus);
  m_flash->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(m_flash);
  // The panels' controls come after the movie's in the Tab order, each panel top to bottom.
  for (QGroupBox* panel : {m_controls.frMain, m_controls.frCDInfo, m_controls.frFileFormat,
                           m_controls.frGeneralOptions}) {
    if (!panel) continue;
    for (QWidget* control : panel->findChildren<QWidget*>()) control->installEventFilter(this);
  }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // A tick box ticks, a text box types and a push button is pressed with Space; the track list
    // ticks its current row with Ctrl+Space.
    const bool typesSpace = qobject_cast<QCheckBox*>(watched) ||
                            qobject_cast<QLineEdit*>(watched) ||
                            qobject_cast<QPushButton*>(watched);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && !typesSpace) {
      const bool playing =
          m_flash->Variable(QStringLiteral("PlayState")) == QLatin1String("playing");
      SkinCommand(*this, playing ? QStringLiteral("IDC_FS_Pause") : QStringLiteral("IDC_FS_Play"),
                  QString());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

frmMain::~frmMain() = default;

QString frmMain::DataFolder() const {
  return m_options.dataFolder.isEmpty() ? ProgramDataFolder() : m_options.dataFolder;
}

bool frmMain::Create() {
  // Creation steps 1 to 3; a failure here skips the version announcement, not the load.
  const bool prepared = RunStartupStep(kCreateFailurePrefix, this, [this](QString* error) {
    m_skinEngine = m_options.createSkinEngine();
    if (!m_skinEngine) {
      *error = QStringLiteral("The skinning component could not be created");
      return false;
    }
    if (!m_skinEngine->SkinSetupA(2, error) || !m_skinEngine->SkinSetupB(1, error)) return false;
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
  if (!MoveToSavedPlace()) {
    if (const QScreen* s = screen()) {
      const QRect area = s->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  show();
  m_flash->setFocus();
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (Ripping() && !m_shutDown) {
    // The job runs inside the ripping dialog; the window closes once it has ended.
    if (!m_closeAfterJob && ConfirmCancelOfJob()) {
      // The program ends with the job: no completion box waits for an OK first.
      m_closeAfterJob = true;
      if (auto* dialog = findChild<ripping::frmRipp*>(QString(), Qt::FindDirectChildrenOnly))
        dialog->EndQuietly();
    }
    event->ignore();
    return;
  }
  if (!m_shutDown) RunShutdownSequence();
  event->accept();
}

bool frmMain::Ripping() const {
  return m_parts && m_parts->RippingActive();
}

bool frmMain::ConfirmCancelOfJob() {
  auto* dialog = findChild<ripping::frmRipp*>(QString(), Qt::FindDirectChildrenOnly);
  return dialog && dialog->ConfirmCancel();
}

void frmMain::CloseIfAskedDuringJob() {
  if (!m_closeAfterJob) return;
  m_closeAfterJob = false;
  close();
  if (m_quitAfterClose && m_options.quit) m_options.quit();
}

void frmMain::WindowLost() {
  qCInfo(lcApp) << "the window was destroyed by the window system; shutting down";
  EndWithoutAsking();
}

void frmMain::EndOnSignal(int signal) {
  qCInfo(lcApp) << "signal" << signal << "ends the program";
  EndWithoutAsking();
}

void frmMain::EndWithoutAsking() {
  // Nobody answers a box now: every open one goes.
  for (QMessageBox* box : findChildren<QMessageBox*>()) box->reject();
  if (Ripping()) {
    // The job stops at once, without a completion box, and the window closes after it.
    if (auto* dialog = findChild<ripping::frmRipp*>(QString(), Qt::FindDirectChildrenOnly)) {
      dialog->Cancel();
      dialog->EndQuietly();
    }
    m_closeAfterJob = true;
    m_quitAfterClose = true;
    return;
  }
  close();
  if (m_options.quit) m_options.quit();
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_flash->resize(size());
  FitMainControlsToHeight(m_controls, std::max(0, height() - kWindowHeight));
}

void frmMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) UpdateMovieSleep();
}

void frmMain::SetCovered(bool covered) {
  m_covered = covered;
  UpdateMovieSleep();
}

void frmMain::UpdateMovieSleep() {
  const bool minimised = windowState() & Qt::WindowMinimized;
  m_flash->SetAsleep(m_covered || minimised);
  // Minimised, nobody sees the door boxes or the position: the poller looks once a second, and
  // every 50 ms again from the moment the window comes back. A ripping job's dialog keeps it
  // at full pace.
  m_controls.tmrPlaybackPosition->setInterval(minimised && !Ripping() ? kSleepingPollMs : kPollMs);
}

bool frmMain::MoveToSavedPlace() {
  const std::optional<QRect> saved = desktop::ReadWindowPlace();
  if (!saved) return false;
  QList<QRect> screens;
  for (const QScreen* s : QGuiApplication::screens()) screens.append(s->availableGeometry());
  const std::optional<QRect> place =
      desktop::PlaceOnScreens(*saved, minimumSize(), maximumSize(), screens);
  if (!place) return false;
  resize(place->size());
  move(place->topLeft());
  return true;
}

void frmMain::ShowHelpWindow(const QUrl& page) {
  if (!m_helpWindow) {
    auto* browser = new QTextBrowser(this);
    browser->setWindowFlags(Qt::Window);
    browser->setObjectName(QStringLiteral("helpWindow"));
    browser->setWindowTitle(kAppTitle + QStringLiteral(" Help"));
    browser->setOpenExternalLinks(true);
    m_helpWindow = browser;
    // Over the main window, and whole on its screen however small the screen is.
    const QScreen* screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 560);
    browser->setGeometry(FitOnScreen(kHelpWindowSize, frameGeometry().center(), area));
  }
  static_cast<QTextBrowser*>(m_helpWindow)->setSource(page);
  m_helpWindow->show();
  m_helpWindow->raise();
  m_helpWindow->activateWindow();
}

void frmMain::RunShutdownSequence() {
  // Shut-down has no failure handling of its own; a failing step is logged and the rest runs.
  auto step = [](const char* what, const std::function<void()>& run) {
    const QString failure = CatchFailure(run);
    if (!failure.isEmpty()) qCWarning(lcApp) << "shut-down:" << what << "failed:" << failure;
  };
  // Where the window is, for the next start.
  step("window place", [this] {
    if (isVisible() && !desktop::SaveWindowPlace(geometry()))
      qCWarning(lcApp) << "the window's place was not saved";
  });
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
  step("StopHook", [this] { m_menuHook.Stop(this); });
  m_shutDown = true;
  if (m_helpWindow) m_helpWindow->close();
}

void HideSliderTips(QWidget* slider) {
  // Qt sliders have no value tip of their own; a tooltip set on one would be the only tip.
  if (slider) slider->setToolTip(QString());
}

}  // namespace qm
