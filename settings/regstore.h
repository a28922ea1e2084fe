// One root key's settings file: read without locking (it is only ever replaced whole), changed
// under a lock file with the latest contents re-read first, replaced atomically.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "regformat.h"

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

class RootStore {
 public:
  explicit RootStore(QString filePath) : m_path(std::move(filePath)) {}

  // The file's keys as far as they can be read; a missing or unreadable file reads as empty.
  RegTree Read() const;
  bool MayWrite(const QByteArray& keyPath) const;
  // Applies `change` to the present contents of the file and replaces the file with the result.
  int32_t Modify(const TreeChange& change);

 private:
  enum class LoadState { Missing, Read, Unreadable };
  LoadState Load(ParsedStore& parsed) const;
  int32_t Replace(const QByteArray& bytes, bool keepDamagedAside);
  bool KeepAside() const;

  QString m_path;
};

}  // namespace qm::reg
