/*
 * Carries one track file through copy, tag, flush and rename, where each failing step returns
 * before the next begins. The temporary file object owns the copy until the rename succeeds, so an
 * early return deletes it.
 */
#include "retag.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

#include "filecopy.h"
#include "tagwriter.h"

namespace qm::tagging {

namespace {

// Owns a descriptor for one flush.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the file by name because the tag writer closed its own handle; fsync covers the file's
// data whichever descriptor wrote it. A failed open counts as a failed flush.
bool Flush(const QString& path) {
  const Fd file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
  return file.fd >= 0 && ::fsync(file.fd) == 0;
}

bool CopyInto(const QString& from, QFile& to, QString* error) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    *error = QStringLiteral("%1 cannot be read: %2").arg(from, in.errorString());
    return false;
  }
  const FileCopy copy = CopyFileContents(in.handle(), to.handle());
  if (copy.ok) return true;
  *error = copy.reading ? QStringLiteral("%1 cannot be read: %2").arg(from, copy.why)
                        : QStringLiteral("a copy of %1 cannot be written: %2").arg(from, copy.why);
  return false;
}

}  // namespace

bool RetagFinishedFile(const QString& path, const metadata::DiscMetadata& disc, int number,
                       const TrackFacts& facts, QString* error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  // TakesTags is false for WMA, yet WriteTags can add library fields and a cover there, so the
  // suffix is tested separately.
  if (!TakesTags(path) && suffix != QLatin1String("wma")) return true;
  // Named as the rip names its unfinished files (".NAME.part-..."), hidden, so that the next rip
  // into the folder removes one that a killed rip left.
  const QFileInfo info(path);
  QTemporaryFile copy(
      info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part-XXXXXX")));
  if (!copy.open()) {
    *error = QStringLiteral("no temporary file beside %1: %2").arg(path, copy.errorString());
    return false;
  }
  // QTemporaryFile creates a file that its owner alone can access; without this the track would
  // end up with those permissions.
  copy.setPermissions(QFileInfo(path).permissions());
  if (!CopyInto(path, copy, error)) return false;
  copy.close();
  if (!WriteTags(copy.fileName(), path, disc, number, facts, error)) return false;
  // The data must reach the disk before the name does: renaming first could leave a partial track
  // after a power cut.
  if (!Flush(copy.fileName())) {
    *error = QStringLiteral("the tagged copy of %1 cannot be flushed to disk").arg(path);
    return false;
  }
  if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                  QFile::encodeName(path).constData()) != 0) {
    *error = QStringLiteral("the tagged copy of %1 cannot be renamed into place").arg(path);
    return false;
  }
  copy.setAutoRemove(false);  // it is the file now
  return true;
}

}  // namespace qm::tagging
