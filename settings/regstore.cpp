#include "regstore.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <mutex>

#include "registry.h"
#include "settingslog.h"

Q_LOGGING_CATEGORY(lcSettings, "quillmere.settings")

namespace qm::reg {
namespace {

// Another running copy holds the lock only for one small file write.
constexpr int kLockWaitMs = 10000;

std::mutex g_hooksMutex;
StoreHooks g_hooks;
thread_local QString t_lastError;
thread_local StoreBatch* t_batch = nullptr;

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
  while (!QFileInfo::exists(dir)) {
    const QString parent = QFileInfo(dir).absolutePath();
    if (parent == dir) return false;
    dir = parent;
  }
  return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

// Makes the rename itself durable.
void SyncFolder(const QString& dir) {
  const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0) qCWarning(lcSettings) << "Could not sync the folder" << dir;
  ::close(fd);
}

// Each damaged file is reported once, not at every read of it.
bool FirstSightOfDamage(const QString& path, const QFileInfo& info) {
  static std::mutex mutex;
  static QSet<QString> seen;
  const QString id = path + '|' + QString::number(info.size()) + '|' +
                     QString::number(info.lastModified().toMSecsSinceEpoch());
  std::lock_guard lock(mutex);
  if (seen.contains(id)) return false;
  seen.insert(id);
  return true;
}

int32_t Fail(int32_t code, const QString& text) {
  qCWarning(lcSettings).noquote() << text;
  SetLastErrorText(text);
  return code;
}

}  // namespace

void SetStoreHooks(StoreHooks hooks) {
  std::lock_guard lock(g_hooksMutex);
  g_hooks = std::move(hooks);
}

QString StoreFolder() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
  return base + QStringLiteral("/Quillmere");
}

QString LastErrorText() {
  return t_lastError;
}
void SetLastErrorText(const QString& text) {
  t_lastError = text;
}

RootStore::LoadState RootStore::Load(ParsedStore& parsed) const {
  QFile file(m_path);
  if (!file.exists()) return LoadState::Missing;
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcSettings) << "Cannot read" << m_path << ":" << file.errorString();
    return LoadState::Unreadable;
  }
  parsed = ParseStore(file.readAll());
  if (parsed.damaged && FirstSightOfDamage(m_path, QFileInfo(file)))
    qCWarning(lcSettings) << m_path << "is damaged at line" << parsed.damagedLine
                          << "; the lines before it are used";
  return LoadState::Read;
}

RegTree RootStore::Read() const {
  if (t_batch && t_batch->m_store.m_path == m_path) return t_batch->m_parsed.tree;
  ParsedStore parsed;
  Load(parsed);
  return std::move(parsed.tree);
}

bool RootStore::MayWrite(const QByteArray& keyPath) const {
  const StoreHooks hooks = CurrentHooks();
  if (hooks.mayWrite) return hooks.mayWrite(m_path, keyPath);
  return FileSystemAllowsWrite(m_path);
}

int32_t RootStore::Modify(const TreeChange& change) {
  if (t_batch && t_batch->m_store.m_path == m_path) {
    bool changed = false;
    const int32_t rc = change(t_batch->m_parsed.tree, changed);
    if (rc == ERROR_SUCCESS && changed) t_batch->m_dirty = true;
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
  const QString dir = QFileInfo(m_path).absolutePath();
  if (!QDir().mkpath(dir)) return Fail(ERROR_ACCESS_DENIED, "Cannot create the folder " + dir);
  QLockFile lock(m_path + QStringLiteral(".lock"));
  if (!lock.tryLock(kLockWaitMs)) {
    if (lock.error() == QLockFile::LockFailedError)
      return Fail(ERROR_LOCK_VIOLATION, "Another program keeps " + m_path + " locked");
    if (lock.error() == QLockFile::PermissionError)
      return Fail(ERROR_ACCESS_DENIED, "No permission to lock " + m_path);
    return Fail(ERROR_WRITE_FAULT, "Cannot lock " + m_path);
  }
  ParsedStore parsed;
  if (Load(parsed) == LoadState::Unreadable)
    return Fail(ERROR_ACCESS_DENIED, "Cannot read " + m_path + " before changing it");
  bool changed = false;
  const int32_t rc = change(parsed.tree, changed);
  if (rc != ERROR_SUCCESS || !changed) return rc;
  return Replace(SerializeStore(parsed.tree), parsed.damaged);
}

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
  for (int n = 1; QFileInfo::exists(aside); ++n) aside = stem + '-' + QString::number(n);
  const bool kept =
      ::link(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) == 0 ||
      QFile::copy(m_path, aside);
  if (kept) qCWarning(lcSettings) << "The damaged settings file is kept as" << aside;
  return kept;
}

StoreBatch::StoreBatch(uint32_t root) : m_store(StoreFilePath(root)) {
  if (t_batch || m_store.m_path.isEmpty()) return;
  const QString dir = QFileInfo(m_store.m_path).absolutePath();
  auto lock = std::make_unique<QLockFile>(m_store.m_path + QStringLiteral(".lock"));
  if (!QDir().mkpath(dir) || !lock->tryLock(kLockWaitMs)) {
    qCWarning(lcSettings) << "Cannot lock" << m_store.m_path << "; each change is written alone";
    return;
  }
  if (m_store.Load(m_parsed) == RootStore::LoadState::Unreadable) return;
  m_lock = std::move(lock);
  t_batch = this;
}

StoreBatch::~StoreBatch() {
  Commit();
}

int32_t StoreBatch::Commit() {
  if (t_batch != this) return ERROR_SUCCESS;
  t_batch = nullptr;
  const int32_t rc =
      m_dirty ? m_store.Replace(SerializeStore(m_parsed.tree), m_parsed.damaged) : ERROR_SUCCESS;
  m_lock.reset();
  return rc;
}

}  // namespace qm::reg
