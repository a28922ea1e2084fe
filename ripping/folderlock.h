// One rip at a time into a folder: a lock on a hidden file in it (flock, so a rip that dies, even
// by SIGKILL, never leaves it held; the file is removed when the lock is let go). The lock also
// proves that the hidden temporary files (".<name>.part-...") found there were left by a rip that
// is no longer running.
#pragma once

#include <time.h>

#include <QByteArray>
#include <QString>
#include <functional>

namespace qm::ripping {

// The lock file's name in the extraction folder.
inline constexpr char kFolderLockName[] = ".quillmere-rip.lock";

class FolderLock {
 public:
  enum class Result {
    Taken,   // this rip holds the folder
    GaveUp,  // another rip holds it, and `waiting` said not to wait (further)
    Failed,  // no lock could be made (the error says why); the folder may not be writable
  };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of `folder`. While another rip holds it, calls `waiting` about every 100 ms,
  // `first` true on the first call (to say why nothing happens); `waiting` returns false to stop
  // waiting. Once taken, removes the temporary files that dead rips left in the folder.
  Result Take(const QString& folder, const std::function<bool(bool first)>& waiting,
              QString* error);
  bool Held() const { return m_fd >= 0; }

  // Removes the temporary files of `fileName` (".<fileName>.part-...") in `folder` that are older
  // than the lock: a dead rip's, never this rip's. Nothing while the lock is not held.
  void RemoveStaleParts(const QString& folder, const QString& fileName) const;

 private:
  // `pattern` is a name filter of temporary files.
  void RemoveStale(const QString& folder, const QString& pattern) const;

  int m_fd = -1;
  QByteArray m_path;  // of the lock file
  timespec m_takenAt{};
};

}  // namespace qm::ripping
