// Releases found for a disc, kept per MusicBrainz disc id so that a disc seen before is shown
// without asking a server again.
#pragma once

#include <QString>
#include <optional>

#include "release.h"

namespace qm::lookup {

class LookupCache {
 public:
  // Files live in `folder`; the default is $XDG_CACHE_HOME/Quillmere/discs.
  explicit LookupCache(QString folder = DefaultFolder());
  static QString DefaultFolder();

  // The releases stored for the disc, or nullopt when none are (or the file is unreadable).
  std::optional<QVector<Release>> Load(const QString& discId, int trackCount) const;
  // False with a warning logged when the file cannot be written.
  bool Store(const QString& discId, const QVector<Release>& releases) const;

  QString FileFor(const QString& discId) const;  // empty for an id that is not a disc id

 private:
  QString m_folder;
};

}  // namespace qm::lookup
