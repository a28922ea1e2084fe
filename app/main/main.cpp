// quillmere: the CD player and ripper's window.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <optional>

#include "defaults.h"
#include "diagnostics.h"
#include "displaycheck.h"
#include "frmmain.h"
#include "homefolder.h"
#include "moviehost.h"

int main(int argc, char** argv) {
  QString why;
  if (!qm::EnsureHomeFolder(&why)) {
    std::fprintf(stderr, "quillmere: %s\n", why.toLocal8Bit().constData());
    return 1;
  }
  qm::ExitUnlessDisplayNamed();
  std::optional<qm::DisplayStartGuard> starting(std::in_place);
  QApplication app(argc, argv);
  starting.reset();
  QApplication::setApplicationName(QStringLiteral("Quillmere"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quillmere.Quillmere"));
  QApplication::setWindowIcon(QIcon::fromTheme(
      QStringLiteral("org.quillmere.Quillmere"),
      QIcon(qm::ProgramDataFolder() + QStringLiteral("/org.quillmere.Quillmere.svg"))));
  qm::skin::ChooseSceneGraphBackend();

  qm::frmMain window;
  // The session's end closes the window as a close request would: the drives get unlocked.
  QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
    if (!window.ShutDown()) window.close();
  });
  if (!window.Create()) return 1;
  qm::InstallDiagnostics(window);
  window.ShowCentred();
  return app.exec();
}
