// The main window: a borderless window, 700 x 603 unless the user makes it taller, covered by the
// skin movie, with four panels of controls that commands bring in front of the movie. It owns the
// window's working state and runs the creation, load and shut-down sequences.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "enginecalls.h"
#include "maincontrols.h"
#include "mainstate.h"
#include "modhook.h"
#include "versiontext.h"
#include "windowparts.h"

class QUrl;
class QWindow;

namespace qm {

namespace skin {
class MovieHost;
class SkinEngine;
}  // namespace skin

struct FrmMainOptions {
  WindowPartsFactory parts = DefaultWindowPartsFactory();
  EngineCalls engine = EngineCalls::Real();
  // Makes the skinning component; may throw when it cannot be made.
  std::function<std::unique_ptr<skin::SkinEngine>()> createSkinEngine;
  // Starts the system's move of the window under the mouse.
  std::function<bool(QWindow*)> startSystemMove;
  // Starts the system's resize of the window at its bottom edge, under the mouse.
  std::function<bool(QWindow*)> startSystemResize;
  // Ends the program once the window has been lost (destroyed from outside).
  std::function<void()> quit;
  // Folder of the skin, style sheet and help page; empty: ProgramDataFolder().
  QString dataFolder;
  // The program's folder, made the current directory; empty: ProgramFolder().
  QString programFolder;
  int versionMajor;
  int versionMinor;
  int revision;

  FrmMainOptions();
};

class frmMain : public QWidget {
  Q_OBJECT

 public:
  explicit frmMain(FrmMainOptions options = {});
  ~frmMain() override;

  // The creation sequence, with the load sequence inside it. False when the engine's failure
  // ends the program: the window must then not be shown.
  bool Create();
  void ShowCentred();

  MainControls& Controls() { return m_controls; }
  MainState& State() { return m_state; }
  skin::MovieHost* Flash() { return m_flash; }
  WindowParts& Parts() { return *m_parts; }
  const FrmMainOptions& Options() const { return m_options; }
  const QString& Version() const { return m_version; }
  QString DataFolder() const;
  bool ShutDown() const { return m_shutDown; }
  const MenuHook& MenuHooks() const { return m_menuHook; }

  // Shows the help page in a window of the program, for a desktop that cannot open it.
  void ShowHelpWindow(const QUrl& page);
  QWidget* HelpWindow() const { return m_helpWindow; }
  // Closes the window when a close was asked for, and confirmed, while a ripping job ran.
  void CloseIfAskedDuringJob();
  // The window system destroyed the window: shut down as a close would, then end the program.
  void WindowLost();
  // Ctrl-C, SIGTERM or SIGHUP: the program ends as after a confirmed close, without asking; a
  // running job stops (its tracks end as shorter valid files) and the window closes after it.
  void EndOnSignal(int signal);
  // The window is wholly covered by others (or uncovered again).
  void SetCovered(bool covered);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Space on a panel's control plays or pauses, except on a tick box, a text box or a
  // push button.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  // A taller window gives the movie, the panels and the track list the extra height.
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool RunLoadSequence();
  bool InitialiseEngine();
  bool InitSkinLayout(QString* error);
  bool SetVolumeFromEngine(QString* error);
  void FillWmaTagNames();
  void RunShutdownSequence();
  void UpdateMovieSleep();
  // Puts the window where it was when it last closed, if that is on a screen now.
  bool MoveToSavedPlace();
  // Asks, as the ripping dialog's Stop does, whether to cancel the running job; true on Yes.
  bool ConfirmCancelOfJob();

  FrmMainOptions m_options;
  MainState m_state;
  std::unique_ptr<skin::SkinEngine> m_skinEngine;
  MainControls m_controls;
  skin::MovieHost* m_flash = nullptr;
  std::unique_ptr<WindowParts> m_parts;
  QString m_version;
  // A ripping job runs.
  bool Ripping() const;
  void EndWithoutAsking();
  bool m_shutDown = false;
  MenuHook m_menuHook;
  bool m_closeAfterJob = false;
  bool m_quitAfterClose = false;
  bool m_covered = false;
  QWidget* m_helpWindow = nullptr;
  std::unique_ptr<class WindowSystemWatch> m_watch;
};

// Switches off a slider's value tip while it is dragged.
void HideSliderTips(QWidget* slider);

}  // namespace qm
