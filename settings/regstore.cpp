/*
 * Keeps each root key's settings in a text file and carries out reads and changes on it. A read is
 * answered by this thread's open batch, then by its snapshots, then by the file itself. A change
 * is a callable run on a parsed tree, which is then serialized to a temporary file that replaces
 * the old one. Outside a batch, one Modify call locks, loads, changes and replaces; a batch
 * gathers changes in one tree until Commit. Batches and snapshots are found through per-thread
 * pointers, so each must end on the thread that made it.
 */
#include "regstore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "registry.h"
#include "settingslog.h"

Q_LOGGING_CATEGORY(lcSettings, "quillmere.settings")

namespace qm::reg {
namespace {

// Another running copy holds the lock only for one small file write.
constexpr int kLockWaitMs = 10000;
constexpr int kLockPollMs = 10;
// Larger files are not settings files; reading one would only cost memory.
constexpr qint64 kMaxStoreBytes = 64 * 1024 * 1024;

std::mutex g_hooksMutex;
StoreHooks g_hooks;
thread_local QString t_lastError;
// The batch open on this thread, or null; there is at most one, whatever its root.
thread_local StoreBatch* t_batch = nullptr;
// Innermost snapshot of this thread; the outer ones follow through m_outer.
thread_local StoreSnapshot* t_snapshot = nullptr;

// Returns a copy so that hooks run with the mutex released; a hook that called SetStoreHooks under
// it would deadlock.
StoreHooks CurrentHooks() {
  std::lock_guard lock(g_hooksMutex);
  return g_hooks;
}

// Write access as the file system grants it: the file itself, and the folder that the
// replacement is renamed into (or the nearest existing folder above it).
bool FileSystemAllowsWrite(const QString& filePath) {
  const QFileInfo info(filePath);
  if (info.exists() && ::access(QFile::encodeName(filePath).constData(), W_OK) != 0) return false;
  QString dir = info.absolutePath();
  // Climbs to the nearest existing folder: if ~/.config/Quillmere is missing, ~/.config is tested,
  // since mkpath would create the rest there. At the file system root the parent equals the folder
  // itself, which ends the loop.
  while (!QFileInfo::exists(dir)) {
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent == dir) return false;
    dir = parent;
  }
  return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

// Makes the rename itself durable.
void SyncFolder(const QString& dir) {
  // Failures here are not passed on, because the new file is already in place.
  const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0) qCWarning(lcSettings) << "Could not sync the folder" << dir;
  ::close(fd);
}

// Each damaged file is reported once, not at every read of it.
bool FirstSightOfDamage(const QString& path, const QFileInfo& info) {
  static std::mutex mutex;
  static QSet<QString> seen;
  // Size and modification time are part of the identity, so a file that is damaged again after a
  // change is reported again.
  const QString id = path + '|' + QString::number(info.size()) + '|' +
                     QString::number(info.lastModified().toMSecsSinceEpoch());
  std::lock_guard lock(mutex);
  if (seen.contains(id)) return false;
  seen.insert(id);
  return true;
}

// Logs the text, keeps it for LastErrorText() on this thread and hands the code back, so a failing
// path can end in one return statement.
int32_t Fail(int32_t code, const QString& text) {
  qCWarning(lcSettings).noquote() << text;
  SetLastErrorText(text);
  return code;
}

QString ErrnoText(int number) {
  return QString::fromLocal8Bit(std::strerror(number));
}

// Owns a descriptor for one read.
struct FdCloser {
  // Setting this to -1 gives the descriptor away, as StoreLock::Acquire does once the lock is
  // held.
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Missing and Refused must stay apart: a missing file may be created from an empty tree, but
// replacing a refused one would lose contents that could not be read.
enum class ReadResult { Missing, Read, Refused };

// Reads a settings file whole. Opened without waiting (a FIFO would block an ordinary open for
// ever) and read only when it is a regular file.
ReadResult ReadRegularFile(const QString& path, QByteArray* bytes) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    qCWarning(lcSettings).noquote() << "Cannot read" << path << ":" << ErrnoText(errno);
    return ReadResult::Refused;
  }
  FdCloser closer{fd};
  struct stat info {};
  // Checks the opened descriptor, not the path, so the file tested is the very one that is read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    qCWarning(lcSettings).noquote() << path << "is not a regular file; it is not used";
    return ReadResult::Refused;
  }
  if (info.st_size > kMaxStoreBytes) {
    qCWarning(lcSettings).noquote() << path << "is too large for a settings file; it is not used";
    return ReadResult::Refused;
  }
  bytes->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      qCWarning(lcSettings).noquote() << "Cannot read" << path << ":" << ErrnoText(errno);
      return ReadResult::Refused;
    }
    if (n == 0) return ReadResult::Read;
    // The size is checked again while reading because the file can grow after fstat.
    if (bytes->size() + n > kMaxStoreBytes) {
      qCWarning(lcSettings).noquote() << path << "is too large for a settings file";
      return ReadResult::Refused;
    }
    bytes->append(buffer, n);
  }
}

}  // namespace

void SetStoreHooks(StoreHooks hooks) {
  std::lock_guard lock(g_hooksMutex);
  g_hooks = std::move(hooks);
}

QString StoreFolder() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, since it would make the folder depend on the working
  // directory.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
  return base + QStringLiteral("/Quillmere");
}

QString LastErrorText() {
  return t_lastError;
}
void SetLastErrorText(const QString& text) {
  t_lastError = text;
}

// Fills `parsed` only when the file was read; otherwise it stays as passed in, so callers start
// with a fresh ParsedStore and get an empty tree.
RootStore::LoadState RootStore::Load(ParsedStore& parsed) const {
  QByteArray bytes;
  switch (ReadRegularFile(m_path, &bytes)) {
    case ReadResult::Missing: return LoadState::Missing;
    case ReadResult::Refused: return LoadState::Unreadable;
    case ReadResult::Read: break;
  }
  parsed = ParseStore(bytes);
  if (const StoreHooks hooks = CurrentHooks(); hooks.parsed) hooks.parsed(m_path);
  if (parsed.damaged && FirstSightOfDamage(m_path, QFileInfo(m_path)))
    qCWarning(lcSettings) << m_path << "is damaged at line" << parsed.damagedLine
                          << "; the lines before it are used";
  return LoadState::Read;
}

RegTree RootStore::Read() const {
  // The batch comes first because its tree holds changes that are not in the file or a snapshot
  // yet.
  if (t_batch && t_batch->m_store.m_path == m_path) return t_batch->m_parsed.tree;
  for (const StoreSnapshot* s = t_snapshot; s; s = s->m_outer) {
    if (s->m_path == m_path) return s->m_tree;
  }
  ParsedStore parsed;
  Load(parsed);
  return std::move(parsed.tree);
}

bool RootStore::MayWrite(const QByteArray& keyPath) const {
  const StoreHooks hooks = CurrentHooks();
  // The hook's answer replaces the permission check entirely; only the hook looks at `keyPath`.
  if (hooks.mayWrite) return hooks.mayWrite(m_path, keyPath);
  return FileSystemAllowsWrite(m_path);
}

// May run `change` twice, on the peeked tree and again under the lock, and a batch may replay it
// at Commit. It must therefore work from the tree it is given, and whatever it captures must stay
// valid until the batch ends.
int32_t RootStore::Modify(const TreeChange& change) {
  if (t_batch && t_batch->m_store.m_path == m_path) {
    bool changed = false;
    const int32_t rc = change(t_batch->m_parsed.tree, changed);
    if (rc == ERROR_SUCCESS && changed) {
      t_batch->m_dirty = true;
      t_batch->m_changes.push_back(change);
    }
    return rc;
  }
  {  // A change that changes nothing needs neither the lock nor a write.
    ParsedStore peek;
    if (Load(peek) != LoadState::Unreadable) {
      bool changed = false;
      const int32_t rc = change(peek.tree, changed);
      if (rc != ERROR_SUCCESS || !changed) return rc;
    }
  }
  // The lock file lies in the same folder, so the folder must exist before Acquire.
  const QString dir = QFileInfo(m_path).absolutePath();
  if (!QDir().mkpath(dir)) return Fail(ERROR_ACCESS_DENIED, "Cannot create the folder " + dir);
  StoreLock lock(m_path);
  if (const int32_t locked = lock.Acquire(); locked != ERROR_SUCCESS) return locked;
  // Another program may have replaced the file since the peek, so the change is made anew on what
  // is there under the lock.
  ParsedStore parsed;
  if (Load(parsed) == LoadState::Unreadable)
    return Fail(ERROR_ACCESS_DENIED, "Cannot read " + m_path + " before changing it");
  bool changed = false;
  const int32_t rc = change(parsed.tree, changed);
  if (rc != ERROR_SUCCESS || !changed) return rc;
  const int32_t written = Replace(SerializeStore(parsed.tree), parsed.damaged);
  if (written == ERROR_SUCCESS) {
    // Without this, later reads on this thread would still get the old tree from an open snapshot.
    for (StoreSnapshot* s = t_snapshot; s; s = s->m_outer) {
      if (s->m_path == m_path) s->m_tree = parsed.tree;
    }
  }
  return written;
}

// Expects the caller to hold the file's lock. The new contents are written and flushed first, so a
// full disk fails before the old file is touched.
int32_t RootStore::Replace(const QByteArray& bytes, bool keepDamagedAside) {
  QSaveFile file(m_path);
  if (!file.open(QIODevice::WriteOnly)) {
    const int32_t code =
        file.error() == QFileDevice::PermissionsError ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
    return Fail(code, "Cannot write " + m_path + ": " + file.errorString());
  }
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const QString why = file.errorString();
    file.cancelWriting();
    return Fail(ERROR_WRITE_FAULT, "Cannot write " + m_path + ": " + why);
  }
  if (const StoreHooks hooks = CurrentHooks(); hooks.beforeReplace) hooks.beforeReplace();
  // Must come before commit, which puts the new contents under this name.
  if (keepDamagedAside && !KeepAside()) {
    file.cancelWriting();
    return Fail(ERROR_WRITE_FAULT, "Cannot keep the damaged " + m_path + " aside; left as it is");
  }
  if (!file.commit())
    return Fail(ERROR_WRITE_FAULT, "Cannot write " + m_path + ": " + file.errorString());
  SyncFolder(QFileInfo(m_path).absolutePath());
  return ERROR_SUCCESS;
}

// Keeps a damaged file under a new name before it is replaced, so nothing in it is lost.
bool RootStore::KeepAside() const {
  const QString stem = m_path + ".damaged-" +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = stem;
  // Two damaged files within the same second get different names: the plain stem, then "-1", "-2"
  // and so on.
  for (int n = 1; QFileInfo::exists(aside); ++n) aside = stem + '-' + QString::number(n);
  // A hard link keeps the old contents reachable after the rename takes over the name; copying
  // serves where linking fails.
  const bool kept =
      ::link(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) == 0 ||
      QFile::copy(m_path, aside);
  if (kept) qCWarning(lcSettings) << "The damaged settings file is kept as" << aside;
  return kept;
}

StoreLock::~StoreLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing drops the flock
}

// Calling it again while held succeeds at once. An flock belongs to the open descriptor, so a
// second StoreLock on the same file waits even within this process. The lock file is left in place
// after release, so that all holders lock the same file.
int32_t StoreLock::Acquire() {
  if (m_fd >= 0) return ERROR_SUCCESS;
  const int fd = ::open(QFile::encodeName(m_path).constData(),
                        O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // Saved at once, because building the message may change errno.
    const int number = errno;
    return Fail(number == EACCES || number == EPERM || number == EROFS ? ERROR_ACCESS_DENIED
                                                                       : ERROR_WRITE_FAULT,
                "Cannot lock " + m_path + ": " + ErrnoText(number));
  }
  FdCloser closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return Fail(ERROR_WRITE_FAULT, m_path + " is not a regular file; the settings are not saved");
  QDeadlineTimer deadline(kLockWaitMs);
  // LOCK_NB with polling keeps the wait bounded; a plain flock could block without end. The
  // deadline is tested after a failed try, so at least one attempt is made.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK)
      return Fail(ERROR_WRITE_FAULT, "Cannot lock " + m_path + ": " + ErrnoText(errno));
    if (deadline.hasExpired())
      return Fail(ERROR_LOCK_VIOLATION, "Another program keeps " + m_path + " locked");
    QThread::msleep(kLockPollMs);
  }
  m_fd = closer.fd;
  closer.fd = -1;
  return ERROR_SUCCESS;
}

// For a handle that is no root key the path is empty and the snapshot is never linked in, so reads
// go on as before.
StoreSnapshot::StoreSnapshot(uint32_t root) : m_path(StoreFilePath(root)), m_outer(t_snapshot) {
  if (m_path.isEmpty()) return;
  ParsedStore parsed;
  RootStore(m_path).Load(parsed);
  m_tree = std::move(parsed.tree);
  t_snapshot = this;
}

StoreSnapshot::~StoreSnapshot() {
  // Only the innermost snapshot unlinks itself, so snapshots must end in the reverse order of
  // their making.
  if (t_snapshot == this) t_snapshot = m_outer;
}

// A batch made while another is open never becomes t_batch, even for a different root. Changes to
// the outer batch's file join that batch; changes to other files are written directly.
StoreBatch::StoreBatch(uint32_t root) : m_store(StoreFilePath(root)) {
  if (t_batch || m_store.m_path.isEmpty()) return;
  t_batch = this;
  const QString dir = QFileInfo(m_store.m_path).absolutePath();
  auto lock = std::make_unique<StoreLock>(m_store.m_path);
  // Without the lock now, the changes still gather here; Commit tries again, and writes all of
  // them or none.
  if (QDir().mkpath(dir) && lock->Acquire() == ERROR_SUCCESS) m_lock = std::move(lock);
  m_unreadable = m_store.Load(m_parsed) == RootStore::LoadState::Unreadable;
}

// Rebuilds the tree from the present file and applies the recorded changes in their order. The
// first one that fails ends the replay, and Commit then writes nothing.
int32_t StoreBatch::ReplayOnFreshRead() {
  m_parsed = ParsedStore();
  m_unreadable = m_store.Load(m_parsed) == RootStore::LoadState::Unreadable;
  for (const TreeChange& change : m_changes) {
    bool changed = false;
    if (const int32_t rc = change(m_parsed.tree, changed); rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

StoreBatch::~StoreBatch() {
  // The code is dropped here; a caller that must know about a failure calls Commit itself.
  Commit();
}

int32_t StoreBatch::Commit() {
  if (t_batch != this) return ERROR_SUCCESS;
  // Cleared first, so the destructor's Commit after an explicit one does nothing, even if the
  // first failed.
  t_batch = nullptr;
  int32_t rc = ERROR_SUCCESS;
  if (m_dirty) {
    if (!m_lock) {
      // Read again under the lock, so a change another program made meanwhile is kept.
      m_lock = std::make_unique<StoreLock>(m_store.m_path);
      rc = m_lock->Acquire();
      if (rc == ERROR_SUCCESS) rc = ReplayOnFreshRead();
    }
    // An unreadable file left m_parsed without its keys; writing that tree would wipe them out.
    if (rc == ERROR_SUCCESS && m_unreadable)
      rc = Fail(ERROR_ACCESS_DENIED, "Cannot read " + m_store.m_path + " before changing it");
    if (rc == ERROR_SUCCESS) rc = m_store.Replace(SerializeStore(m_parsed.tree), m_parsed.damaged);
  }
  m_lock.reset();
  return rc;
}

}  // namespace qm::reg
