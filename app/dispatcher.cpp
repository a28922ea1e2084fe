#include "dispatcher.h"

#include <QGroupBox>
#include <QUrl>
#include <QWindow>

#include "applog.h"
#include "dialogservice.h"
#include "frmmain.h"
#include "mainstate.h"
#include "moviehost.h"
#include "startupstep.h"

namespace qm {
namespace {

using Command = void (*)(frmMain&);

// The skin's name of each panel, for its navigation highlight.
const char* PanelKey(const MainControls& c, const QGroupBox* panel) {
  if (panel == c.frMain) return "tracks";
  if (panel == c.frCDInfo) return "drive";
  if (panel == c.frFileFormat) return "format";
  if (panel == c.frGeneralOptions) return "folder";
  return "";
}

void AnnouncePanel(frmMain& w, const char* key) {
  w.Flash()->SetVariable(QString::fromLatin1(kPanelShownVariable), QString::fromLatin1(key));
}

// The panels share one place: the shown one hides the other three, so that none shows through
// it, and comes in front of the movie.
void ShowPanel(frmMain& w, QGroupBox* panel) {
  MainControls& c = w.Controls();
  for (QGroupBox* other : {c.frMain, c.frCDInfo, c.frFileFormat, c.frGeneralOptions})
    if (other != panel) other->hide();
  panel->show();
  panel->raise();
  AnnouncePanel(w, PanelKey(c, panel));
}

void HidePanels(frmMain& w) {
  MainControls& c = w.Controls();
  for (QGroupBox* panel : {c.frMain, c.frCDInfo, c.frFileFormat, c.frGeneralOptions}) panel->hide();
  AnnouncePanel(w, "");
}

// A settings reload that fails is reported as start-up reports it, and the program goes on.
void ReloadSettings(frmMain& w) {
  RunStartupStep(kLoadFailurePrefix, &w,
                 [&w](QString* error) { return w.Parts().LoadSettings(error); });
}

// Saves and says so; false when the settings could not be saved.
bool ApplySettings(frmMain& w) {
  QString error;
  bool saved = false;
  const QString thrown = CatchFailure([&] { saved = w.Parts().SaveSettings(&error); });
  if (!thrown.isEmpty()) error = thrown;
  if (saved && thrown.isEmpty()) {
    Dialogs().MessageBox(&w, QStringLiteral("Settings have been saved."), QStringLiteral("Done"),
                         DlgIcon::Information, DlgButtons::Ok);
  } else {
    // Saying "saved" after a failed save would lose the user's settings without a word.
    Dialogs().MessageBox(&w,
                         QStringLiteral("The settings could not be saved:\r\n") +
                             (error.isEmpty() ? QStringLiteral("Unknown error") : error),
                         kAppTitle, DlgIcon::Critical, DlgButtons::Ok);
  }
  w.repaint();
  return saved && thrown.isEmpty();
}

// The track panel reloads the saved settings; choices made on the panels and not saved are never
// dropped without asking: Yes saves them first, No puts the saved ones back.
void ShowTracks(frmMain& w) {
  if (w.Parts().AskToSaveBeforeReload()) {
    const DlgAnswer answer = Dialogs().MessageBox(&w, UnsavedQuestion(w.Parts().UnsavedSettings()),
                                                  QStringLiteral("Unsaved settings"),
                                                  DlgIcon::Question, DlgButtons::YesNo);
    if (answer == DlgAnswer::Yes) {
      // A failed save keeps the choices on the panels: the reload would drop them.
      if (!ApplySettings(w)) {
        ShowPanel(w, w.Controls().frMain);
        return;
      }
    } else {
      ShowPanel(w, w.Controls().frMain);
      ReloadSettings(w);
      w.Parts().KeepUnsaved();
      return;
    }
  }
  ShowPanel(w, w.Controls().frMain);
  ReloadSettings(w);
}

void OpenHelp(frmMain& w) {
  const QUrl help = QUrl::fromLocalFile(w.DataFolder() + QStringLiteral("/Help.html"));
  if (Dialogs().OpenUrl(help)) return;
  // No desktop handler for the page (no xdg-open, say): the program shows it itself.
  qCInfo(lcApp) << "the desktop did not open" << help << "- showing it in a window";
  w.ShowHelpWindow(help);
}

struct Entry {
  const char* command;
  Command run;
};

// In the order the commands are tested; the first match decides.
const Entry kCommands[] = {
    {"IDC_FS_Drag", [](frmMain& w) { DragWindow(w); }},
    {"IDC_FS_Resize", [](frmMain& w) { ResizeWindow(w); }},
    {"IDC_FS_Close", [](frmMain& w) { w.close(); }},
    {"IDC_FS_Minimize",
     [](frmMain& w) { w.setWindowState(w.windowState() | Qt::WindowMinimized); }},
    {"IDC_FS_Help", OpenHelp},
    {"IDC_FS_ShowExtract", ShowTracks},
    {"IDC_FS_Hide", HidePanels},
    {"IDC_FS_Extract", HidePanels},
    {"IDC_FS_ShowSettings", [](frmMain& w) { ShowPanel(w, w.Controls().frGeneralOptions); }},
    {"IDC_FS_General", [](frmMain& w) { ShowPanel(w, w.Controls().frGeneralOptions); }},
    {"IDC_FS_CD Drive", [](frmMain& w) { ShowPanel(w, w.Controls().frCDInfo); }},
    {"IDC_FS_output format", [](frmMain& w) { ShowPanel(w, w.Controls().frFileFormat); }},
    {"IDC_FS_lock", [](frmMain& w) { w.Parts().ToggleDoorLock(); }},
    {"IDC_FS_Unlock", [](frmMain& w) { w.Parts().ToggleDoorLock(); }},
    {"IDC_FS_unlock", [](frmMain& w) { w.Parts().ToggleDoorLock(); }},
    {"IDC_FS_ExtractBtn",
     [](frmMain& w) {
       // The skin shows its buttons held while a job may run; only the window's own stay live.
       w.Flash()->SetVariable(QString::fromLatin1(kBusyVariable), QStringLiteral("1"));
       w.Parts().ExtractCommand();
       w.Flash()->SetVariable(QString::fromLatin1(kBusyVariable), QStringLiteral("0"));
       // A close asked for during the job, and confirmed, happens now that the job has ended.
       w.CloseIfAskedDuringJob();
     }},
    {"IDC_FS_Begin", [](frmMain& w) { w.Parts().Begin(); }},
    {"IDC_FS_End", [](frmMain& w) { w.Parts().End(); }},
    {"IDC_FS_Play", [](frmMain& w) { w.Parts().Play(); }},
    {"IDC_FS_Stop", [](frmMain& w) { w.Parts().Stop(); }},
    {"IDC_FS_Pause", [](frmMain& w) { w.Parts().Pause(); }},
    {"IDC_FS_Next", [](frmMain& w) { w.Parts().Next(); }},
    {"IDC_FS_Previous", [](frmMain& w) { w.Parts().Previous(); }},
    {"IDC_FS_OpenFiles", [](frmMain& w) { w.Parts().ToggleDoor(); }},
    {"IDC_FS_Settings", ReloadSettings},
    {"IDC_FS_Apply", [](frmMain& w) { ApplySettings(w); }},
};

}  // namespace

QString UnsavedQuestion(const QStringList& names) {
  return QStringLiteral(
             "These settings are changed but not saved: %1.\r\n\r\nSave them now? No puts back "
             "the saved settings.")
      .arg(names.join(QStringLiteral(", ")));
}

void DragWindow(frmMain& window) {
  QWindow* handle = window.windowHandle();
  if (!window.Options().startSystemMove(handle))
    qCWarning(lcApp) << "the window system refused to move the window";
}

void ResizeWindow(frmMain& window) {
  QWindow* handle = window.windowHandle();
  if (!window.Options().startSystemResize(handle))
    qCWarning(lcApp) << "the window system refused to resize the window";
}

// What the window still does while a ripping job runs: move, resize, minimise, close (which asks
// whether to stop the job) and help. Anything else would change what the job reads or stop its
// stream.
bool TakenDuringJob(const QString& command) {
  for (const char* taken :
       {"IDC_FS_Drag", "IDC_FS_Resize", "IDC_FS_Close", "IDC_FS_Minimize", "IDC_FS_Help"})
    if (command == QLatin1String(taken)) return true;
  return false;
}

void SkinCommand(frmMain& window, const QString& command, const QString&) {
  if (window.Parts().RippingActive() && !TakenDuringJob(command)) {
    qCInfo(lcApp) << command << "waits: a ripping job runs";
    return;
  }
  for (const Entry& entry : kCommands) {
    if (command == QLatin1String(entry.command)) {
      // An operation that fails without handling of its own must not end the program.
      const QString failure = CatchFailure([&] { entry.run(window); });
      if (!failure.isEmpty()) {
        qCWarning(lcApp) << command << "failed:" << failure;
        Dialogs().MessageBox(&window, failure, kAppTitle, DlgIcon::Critical, DlgButtons::Ok);
      }
      return;
    }
  }
}

}  // namespace qm
