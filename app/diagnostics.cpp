#include "diagnostics.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "dispatcher.h"
#include "frmmain.h"
#include "moviehost.h"

namespace qm {
namespace {

// Milliseconds since the process started, from the kernel's start time of this process.
double MillisecondsSinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  timespec boot{};
  if (!stat.open(QIODevice::ReadOnly) || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
  const QByteArray line = stat.readAll();
  // Fields after the command name, which is in parentheses and may hold blanks.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 20) return -1;
  const double ticks = double(sysconf(_SC_CLK_TCK));
  const double startSeconds = fields[19].toDouble() / ticks;  // field 22: starttime
  const double nowSeconds = double(boot.tv_sec) + double(boot.tv_nsec) / 1e9;
  return (nowSeconds - startSeconds) * 1000.0;
}

// Reports the first paint of the movie host, when the skin's first frame reaches the window.
class FirstFrameWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      // Runs once the paint has finished and the window's contents have gone out.
      QTimer::singleShot(0, [] {
        std::printf("first-frame-ms %.0f\n", MillisecondsSinceProcessStart());
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return false;
  }
};

void RunCommands(frmMain& window, const QString& list) {
  for (const QString& command : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    SkinCommand(window, command, {});
}

}  // namespace

void InstallDiagnostics(frmMain& window) {
  skin::MovieHost* host = window.Flash();
  if (qEnvironmentVariableIntValue("QUILLMERE_FIRST_FRAME_EXIT") == 1) {
    host->installEventFilter(new FirstFrameWatch(host));
  }
  const QString shot = qEnvironmentVariable("QUILLMERE_SCREENSHOT");
  if (shot.isEmpty()) return;
  RunCommands(window, qEnvironmentVariable("QUILLMERE_SCREENSHOT_COMMANDS"));
  // The skin's opening transitions take about a second.
  QTimer::singleShot(1800, &window, [&window, shot] {
    const bool saved = window.grab().save(shot);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save",
                 qPrintable(shot));
    QCoreApplication::exit(saved ? 0 : 1);
  });
}

}  // namespace qm
