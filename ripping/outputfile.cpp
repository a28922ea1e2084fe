#include "outputfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rippinglog.h"

namespace qm::ripping {

namespace {

// Tries this many random names before giving up on a folder full of leftovers.
constexpr int kNameAttempts = 100;
// How much is written before the system is asked to start storing it.
constexpr uint64_t kWritebackBytes = uint64_t{8} << 20;

// ".<name>.part-<random>" beside the final name: hidden, and plainly not a finished file.
QString TempNameFor(const QString& finalPath) {
  const QFileInfo info(finalPath);
  const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
  return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part-") + suffix;
}

void SetError(FileError* error, int number) {
  if (error) *error = ErrnoError(number);
}

}  // namespace

FileError ErrnoError(int number) {
  return FileError{number, QString::fromLocal8Bit(std::strerror(number))};
}

OutputFile::~OutputFile() {
  Discard();
}

bool OutputFile::Create(const QString& finalPath, FileError* error) {
  Discard();
  m_finalPath = finalPath;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString name = TempNameFor(finalPath);
    // The mode is the usual one for new files; the umask applies as for any file.
    m_fd = ::open(name.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
      m_tempPath = name;
      m_pending = true;
      return true;
    }
    if (errno != EEXIST) break;
  }
  SetError(error, errno);
  return false;
}

bool OutputFile::Write(const void* data, size_t bytes, FileError* error) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(m_fd, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetError(error, n < 0 ? errno : ENOSPC);
      return false;
    }
    p += n;
    bytes -= static_cast<size_t>(n);
    Written(static_cast<size_t>(n));
  }
  return true;
}

bool OutputFile::Close(FileError* error) {
  if (m_fd < 0) return true;
  const int rc = ::close(m_fd);
  const int number = errno;
  m_fd = -1;
  // Linux closes the descriptor even when close() fails; EINTR is no loss of data.
  if (rc != 0 && number != EINTR) {
    SetError(error, number);
    return false;
  }
  return true;
}

bool OutputFile::Commit(FileError* error) {
  if (!m_pending) {
    SetError(error, EBADF);
    return false;
  }
  // A write the kernel could not store (a full disk, a network file system) shows up here at
  // the latest; the rename then never happens.
  if (!SyncToDisk(error) || !Close(error)) {
    Discard();
    return false;
  }
  if (::rename(m_tempPath.toUtf8().constData(), m_finalPath.toUtf8().constData()) != 0) {
    SetError(error, errno);
    Discard();
    return false;
  }
  m_pending = false;
  return true;
}

bool OutputFile::SyncToDisk(FileError* error) {
  int fd = m_fd;
  if (fd < 0) fd = ::open(m_tempPath.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, errno);
    return false;
  }
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: nothing to sync there
  const int number = errno;
  if (fd != m_fd) ::close(fd);
  if (!synced) SetError(error, number);
  return synced;
}

void OutputFile::Written(uint64_t bytes) {
  m_notStarted += bytes;
  if (!m_pending || m_notStarted < kWritebackBytes) return;
  m_notStarted = 0;
  const int fd = m_fd >= 0 ? m_fd : ::open(m_tempPath.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // only a head start: Commit stores the file and reports what fails
  // Starts the writing without waiting for it; Commit's fsync still waits for all of it.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (fd != m_fd) ::close(fd);
}

void OutputFile::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_pending) return;
  m_pending = false;
  if (::unlink(m_tempPath.toUtf8().constData()) != 0 && errno != ENOENT)
    qCWarning(lcRipping) << "cannot remove" << m_tempPath << std::strerror(errno);
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, FileError* error) {
  OutputFile file;  // removes the temporary file on every failure
  return file.Create(path, error) && file.Write(bytes.constData(), size_t(bytes.size()), error) &&
         file.Commit(error);
}

}  // namespace qm::ripping
