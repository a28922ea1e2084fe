/*
 * Checks the checksum of each named rip log and prints one verdict line for it. RunCheckLogCommand
 * goes on to the next file after a failure, while Verdict supplies the words and a flag that
 * decides the exit code.
 */
#include "checklogcommand.h"

#include <QFile>
#include <QString>
#include <cstdio>

#include "logchecksum.h"

namespace qm::cli {

namespace {

// A rip log is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxLogBytes = 16 * 1024 * 1024;

QString Verdict(const QString& path, bool* holds) {
  *holds = false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("cannot be read: %1").arg(file.errorString());
  if (file.size() > kMaxLogBytes) return QStringLiteral("not a rip log (larger than 16 MB)");
  // The read has its own limit because a file can grow after the size test, or report no size at
  // all, as a pipe does.
  switch (verify::CheckLogChecksum(file.read(kMaxLogBytes + 1))) {
    case verify::LogChecksum::Holds: *holds = true; return QStringLiteral("log checksum holds");
    case verify::LogChecksum::Broken:
      return QStringLiteral("log checksum does not hold: the log was changed after the rip");
    case verify::LogChecksum::Missing: break;
  }
  return QStringLiteral("no log checksum on its last line");
}

}  // namespace

int RunCheckLogCommand(const std::vector<std::string>& files) {
  bool all = true;
  for (const std::string& name : files) {
    const QString path = QString::fromStdString(name);
    bool holds = false;
    const QString verdict = Verdict(path, &holds);
    all = all && holds;
    std::printf("%s: %s\n", path.toUtf8().constData(), verdict.toUtf8().constData());
  }
  std::fflush(stdout);
  // An empty list of files gives 0, as nothing failed.
  return all ? 0 : 1;
}

}  // namespace qm::cli
