// One root key's settings file: read without locking (it is only ever replaced whole), changed
// under a lock (flock on "<file>.lock", which the kernel drops when its holder ends) with the
// latest contents re-read first, replaced atomically. Only a regular file is ever read.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "regformat.h"

namespace qm::reg {

struct StoreHooks {
  // Whether the user may change `keyPath` in the file; unset: the file system's permissions
  // decide (which grant everything to root, hence the hook).
  std::function<bool(const QString& filePath, const QByteArray& keyPath)> mayWrite;
  // Runs once the new contents sit flushed in the temporary file, just before they replace the
  // old file.
  std::function<void()> beforeReplace;
  // Runs after each parse of a settings file.
  std::function<void(const QString& filePath)> parsed;
};

// Installs hooks for every store of the process; a default StoreHooks puts the defaults back.
void SetStoreHooks(StoreHooks hooks);

// $XDG_CONFIG_HOME/Quillmere, or ~/.config/Quillmere.
QString StoreFolder();

// The detail of the last failure of a registry call on this thread (for messages).
QString LastErrorText();
void SetLastErrorText(const QString& text);

// Makes a change to a tree. Returns a registry error code; on ERROR_SUCCESS with `changed` set,
// the tree is written back.
using TreeChange = std::function<int32_t(RegTree& tree, bool& changed)>;

class StoreBatch;
class StoreSnapshot;

// An exclusive lock on a settings file, held for the object's life.
class StoreLock {
 public:
  explicit StoreLock(const QString& filePath) : m_path(filePath + QStringLiteral(".lock")) {}
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Waits for the lock up to a few seconds; a registry error code, with LastErrorText() set.
  int32_t Acquire();
  bool Held() const { return m_fd >= 0; }

 private:
  QString m_path;
  int m_fd = -1;
};

class RootStore {
 public:
  explicit RootStore(QString filePath) : m_path(std::move(filePath)) {}

  // The file's keys as far as they can be read; a missing or unreadable file reads as empty.
  // Inside a batch on this file: the batch's keys, pending changes included.
  RegTree Read() const;
  bool MayWrite(const QByteArray& keyPath) const;
  // Applies `change` to the present contents of the file and replaces the file with the result;
  // nothing is locked or written when the change changes nothing. Inside a batch on this file,
  // the change waits in the batch.
  int32_t Modify(const TreeChange& change);

 private:
  friend class StoreBatch;
  friend class StoreSnapshot;
  enum class LoadState { Missing, Read, Unreadable };
  LoadState Load(ParsedStore& parsed) const;
  int32_t Replace(const QByteArray& bytes, bool keepDamagedAside);
  bool KeepAside() const;

  QString m_path;
};

// The file that holds a predefined root key; empty for any other handle.
QString StoreFilePath(uint32_t root);

// Reads one root's file once for a pass over many values: until the object goes, reads of that
// file on this thread see this copy (and the changes this thread makes).
class StoreSnapshot {
 public:
  explicit StoreSnapshot(uint32_t root);
  ~StoreSnapshot();
  StoreSnapshot(const StoreSnapshot&) = delete;
  StoreSnapshot& operator=(const StoreSnapshot&) = delete;

 private:
  friend class RootStore;
  QString m_path;
  RegTree m_tree;
  StoreSnapshot* m_outer = nullptr;
};

// Gathers the changes that this thread makes to one root's file into a single replace of the
// file, holding its lock meanwhile, so that a pass over many values is written all at once or
// not at all: when the lock cannot be had or the file cannot be read, nothing is written.
// Inside another batch it stands aside.
class StoreBatch {
 public:
  explicit StoreBatch(uint32_t root);
  ~StoreBatch();  // commits what is still pending
  StoreBatch(const StoreBatch&) = delete;
  StoreBatch& operator=(const StoreBatch&) = delete;

  // Writes the pending changes and ends the batch. ERROR_SUCCESS when there were none or they
  // were written; otherwise the code, with LastErrorText() telling why.
  int32_t Commit();

 private:
  friend class RootStore;
  int32_t ReplayOnFreshRead();

  RootStore m_store;
  std::unique_ptr<StoreLock> m_lock;
  ParsedStore m_parsed;
  std::vector<TreeChange> m_changes;  // replayed when the file had to be read again under the lock
  bool m_dirty = false;
  bool m_unreadable = false;  // the file could not be read: it must not be replaced
};

}  // namespace qm::reg
