#include "folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstring>

#include "rippinglog.h"

namespace qm::ripping {

namespace {

constexpr long kRetryNs = 100L * 1000 * 1000;

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

FolderLock::~FolderLock() {
  if (m_fd < 0) return;
  // Removed while still held, so a rip waiting on this file sees it gone and opens a new one.
  ::unlink(m_path.constData());
  ::close(m_fd);
}

FolderLock::Result FolderLock::Take(const QString& folder,
                                    const std::function<bool(bool first)>& waiting,
                                    QString* error) {
  const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kFolderLockName)).toUtf8();
  auto failed = [&](int fd) {
    *error = QStringLiteral("%1: %2").arg(QString::fromUtf8(path),
                                          QString::fromLocal8Bit(std::strerror(errno)));
    if (fd >= 0) ::close(fd);
    return Result::Failed;
  };
  bool first = true;
  for (;;) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return failed(fd);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return failed(fd);
      const bool goOn = waiting(first);
      first = false;
      if (!goOn) {
        ::close(fd);
        return Result::GaveUp;
      }
      const timespec pause{0, kRetryNs};
      ::nanosleep(&pause, nullptr);  // a signal ends it early, and `waiting` sees it next
    }
    // The rip before may have removed the file as it let go: then the lock is on a file no other
    // rip can find, and a new one is made.
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      m_fd = fd;
      break;
    }
    ::close(fd);
  }
  m_path = path;
  ::clock_gettime(CLOCK_REALTIME, &m_takenAt);
  RemoveStale(folder, QStringLiteral(".*.part-*"));
  return Result::Taken;
}

void FolderLock::RemoveStaleParts(const QString& folder, const QString& fileName) const {
  RemoveStale(folder, QLatin1Char('.') + fileName + QStringLiteral(".part-*"));
}

void FolderLock::RemoveStale(const QString& folder, const QString& pattern) const {
  if (m_fd < 0) return;
  const QDir dir(folder);
  const QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QString& name : names) {
    const QByteArray path = dir.filePath(name).toUtf8();
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (!Before(info.st_mtim, m_takenAt)) continue;  // written since: this rip's own
    if (::unlink(path.constData()) == 0)
      qCInfo(lcRipping) << "removed a temporary file left by an earlier rip:" << dir.filePath(name);
  }
}

}  // namespace qm::ripping
