// One root key's settings file: read without locking (it is only ever replaced whole), changed
// under a lock file with the latest contents re-read first, replaced atomically.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "regformat.h"

class QLockFile;

namespace qm::reg {

struct StoreHooks {
  // Whether the user may change `keyPath` in the file; unset: the file system's permissions
  // decide (which grant everything to root, hence the hook).
  std::function<bool(const QString& filePath, const QByteArray& keyPath)> mayWrite;
  // Runs once the new contents sit flushed in the temporary file, just before they replace the
  // old file.
  std::function<void()> beforeReplace;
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
  enum class LoadState { Missing, Read, Unreadable };
  LoadState Load(ParsedStore& parsed) const;
  int32_t Replace(const QByteArray& bytes, bool keepDamagedAside);
  bool KeepAside() const;

  QString m_path;
};

// The file that holds a predefined root key; empty for any other handle.
QString StoreFilePath(uint32_t root);

// Gathers the changes that this thread makes to one root's file into a single replace of the
// file, holding its lock meanwhile, so that a pass over many values is written all at once or
// not at all. Without the lock (or inside another batch) it stands aside and every change is
// written by itself.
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
  RootStore m_store;
  std::unique_ptr<QLockFile> m_lock;
  ParsedStore m_parsed;
  bool m_dirty = false;
};

}  // namespace qm::reg
