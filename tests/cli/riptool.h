// The quillmere-rip under test: the one in QUILLMERE_TOOLS_DIR, else the one this build made.
#pragma once

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTimer>

namespace qm::test {

inline QString RipToolPath() {
  const QString dir = qEnvironmentVariable("QUILLMERE_TOOLS_DIR");
  if (!dir.isEmpty() && QFileInfo::exists(dir + "/quillmere-rip")) return dir + "/quillmere-rip";
  return QStringLiteral(QUILLMERE_RIP_PATH);
}

struct RipToolRun {
  int status = -1;  // -1: it crashed, or did not end within the limit (it is killed then)
  QString out, err;
};

// Runs quillmere-rip with `env` while this thread's event loop runs, so that a test's server on
// this thread answers it.
inline RipToolRun RunRipToolServing(const QProcessEnvironment& env, const QStringList& args,
                                    int limitMs) {
  QProcess p;
  p.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  p.start(RipToolPath(), args);
  if (!p.waitForStarted()) return {};
  loop.exec();
  RipToolRun r;
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

}  // namespace qm::test
