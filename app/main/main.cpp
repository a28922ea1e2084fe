// quillmere: the CD player and ripper's window.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "defaults.h"
#include "diagnostics.h"
#include "displaycheck.h"
#include "frmmain.h"
#include "homefolder.h"
#include "launchoptions.h"
#include "moviehost.h"
#include "qtdialogservice.h"
#include "stopsignals.h"
#include "versiontext.h"

namespace {

QStringList ArgumentsAfterProgram(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// Answers --help, --version and usage errors; -1 when the window is to start.
int AnswerWithoutWindow(const qm::LaunchOptions& launch) {
  if (!launch.error.isEmpty()) {
    std::fprintf(stderr, "quillmere: %s\n%s", qPrintable(launch.error),
                 qPrintable(qm::LaunchUsage()));
    return 2;
  }
  if (launch.showHelp) {
    std::fputs(qPrintable(qm::LaunchUsage()), stdout);
    return 0;
  }
  if (launch.showVersion) {
    std::printf("quillmere %s\n", qPrintable(qm::ProgramVersionText()));
    return 0;
  }
  return -1;
}

// The drive of the command line, once the window has listed the drives; then, with --rip, the
// same as ticking every track and pressing Rip tracks.
void OpenLaunchDrive(qm::frmMain& window, const qm::LaunchOptions& launch) {
  if (!launch.drive.isEmpty() && !window.Parts().SelectDrive(launch.drive)) {
    std::fprintf(stderr, "quillmere: no drive or readable disc image named %s\n",
                 qPrintable(launch.drive));
    return;
  }
  if (!launch.rip) return;
  QTimer::singleShot(0, &window, [&window] {
    window.Parts().TickAllTracks();
    window.Parts().ExtractCommand();
    // A close asked for (or a stop signal) during the job takes effect now.
    window.CloseIfAskedDuringJob();
  });
}

}  // namespace

int main(int argc, char** argv) {
  const qm::LaunchOptions launch = qm::ParseLaunchArguments(ArgumentsAfterProgram(argc, argv));
  if (const int status = AnswerWithoutWindow(launch); status >= 0) return status;
  QString why;
  if (!qm::EnsureHomeFolder(&why)) {
    std::fprintf(stderr, "quillmere: %s\n", why.toLocal8Bit().constData());
    return 1;
  }
  qm::ExitUnlessDisplayNamed();
  qm::AddImageDriveIfNeeded(launch.drive);
  std::optional<qm::DisplayStartGuard> starting(std::in_place);
  QApplication app(argc, argv);
  starting.reset();
  QApplication::setApplicationName(QStringLiteral("Quillmere"));
  QApplication::setApplicationVersion(qm::ProgramVersionText());
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quillmere.Quillmere"));
  QApplication::setWindowIcon(QIcon::fromTheme(
      QStringLiteral("org.quillmere.Quillmere"),
      QIcon(qm::ProgramDataFolder() + QStringLiteral("/org.quillmere.Quillmere.svg"))));
  qm::skin::ChooseSceneGraphBackend();
  qm::UseQtDialogs();

  qm::frmMain window;
  // The session's end closes the window as a close request would: the drives get unlocked.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
    if (!window.ShutDown()) window.close();
  });
  qm::StopSignals stopSignals([&window](int signal) { window.EndOnSignal(signal); });
  if (!window.Create()) return 1;
  qm::InstallDiagnostics(window);
  window.ShowCentred();
  OpenLaunchDrive(window, launch);
  return app.exec();
}
