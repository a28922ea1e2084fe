// A file the program writes itself. It is written under a temporary name in the folder of its
// final name and renamed into place by Commit, so a track that fails never leaves a damaged file
// under the final name, nor replaces an older file of that name.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace qm::ripping {

struct FileError {
  int number = 0;  // errno
  QString description;
};

// The error of an errno value, described by the system.
FileError ErrnoError(int number);

class OutputFile {
 public:
  OutputFile() = default;
  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates an empty temporary file beside finalPath, open for writing (Fd()).
  bool Create(const QString& finalPath, FileError* error);
  // The open descriptor for writers that write themselves; -1 once closed.
  int Fd() const { return m_fd; }
  // Writes all of `data` to the temporary file (and counts it, see Written); a short write that
  // stores nothing is reported as a full disk.
  bool Write(const void* data, size_t bytes, FileError* error);
  // For writers that open the file by name (and truncate it): the temporary name.
  const QString& TempPath() const { return m_tempPath; }
  const QString& FinalPath() const { return m_finalPath; }
  // Closes the descriptor; false when the system reports that data could not be stored. A
  // writer that opened the file by name calls this first, before writing.
  bool Close(FileError* error);
  // Stores the data on disk, closes the file and renames it onto the final name. On failure the
  // temporary file is removed and the final name is left as it was.
  bool Commit(FileError* error);
  // Removes the temporary file now.
  void Discard();
  // `bytes` more reached the file, written here or by an encoder that writes it by name. Every
  // few megabytes the system is asked to start storing them, so that Commit's wait for the disk
  // covers only the last of them instead of the whole file.
  void Written(uint64_t bytes);

 private:
  bool SyncToDisk(FileError* error);

  int m_fd = -1;
  QString m_finalPath;
  QString m_tempPath;
  bool m_pending = false;     // the temporary file exists and is not yet in place
  uint64_t m_notStarted = 0;  // bytes written since the system was last asked to store them
};

// Writes `bytes` as the whole of the file at `path`, as every file of a rip is written: under a
// temporary name, stored on disk, then renamed into place; a failure leaves an older file as it
// was.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, FileError* error);

}  // namespace qm::ripping
