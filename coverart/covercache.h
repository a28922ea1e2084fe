// Covers kept per release, so that a release's cover is asked for once: its image as fetched
// (<release id>.jpg or .png), or a mark that the archive has none (<release id>.none).
#pragma once

#include <QString>
#include <optional>

#include "trackfacts.h"

namespace qm::coverart {

class CoverCache {
 public:
  explicit CoverCache(QString folder);

  enum class State { Unknown, NoCover, Cover };
  struct Entry {
    State state = State::Unknown;
    tagging::CoverImage image;  // when state is Cover
    QString path;               // the file it came from
  };
  // What is kept for the release. The folder is anyone's to write: a cached image is checked
  // again, and one that fails is Unknown (asked for again).
  Entry Load(const QString& releaseId) const;
  // Written to a temporary name and renamed; false with a warning logged on failure.
  // `path`, when given, is set to the file written.
  bool StoreCover(const QString& releaseId, const tagging::CoverImage& image,
                  QString* path = nullptr) const;
  bool StoreNoCover(const QString& releaseId) const;

 private:
  QString FileFor(const QString& releaseId, const char* suffix) const;
  bool Write(const QString& releaseId, const char* suffix, const QByteArray& bytes) const;

  QString m_folder;
};

}  // namespace qm::coverart
