// Releases found for a disc, kept per MusicBrainz disc id so that a disc seen before is shown
// without asking a server again.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "release.h"

namespace qm::lookup {

class LookupCache {
 public:
  // Files live in `folder`; the default is $XDG_CACHE_HOME/Quillmere/discs.
  explicit LookupCache(QString folder = DefaultFolder());
  static QString DefaultFolder();

  // The releases stored for the disc, or nullopt when none are (or the file is unreadable, not a
  // regular file, or larger than an answer may be).
  std::optional<QVector<Release>> Load(const QString& discId, int trackCount) const;
  // The releases in a cache file's bytes for a disc of `trackCount` tracks, or nullopt.
  static std::optional<QVector<Release>> Parse(const QByteArray& bytes, int trackCount);
  // False with a warning logged when the file cannot be written.
  bool Store(const QString& discId, const QVector<Release>& releases) const;

  // The id of the release the user chose for the disc; empty when none was chosen.
  QString ChosenRelease(const QString& discId) const;
  // Remembers the user's choice beside the disc's releases; false when it cannot be written.
  bool RememberChoice(const QString& discId, const QString& releaseId) const;

  QString FileFor(const QString& discId) const;  // empty for an id that is not a disc id

 private:
  static bool WriteFile(const QString& path, const QJsonObject& root);

  QString m_folder;
};

}  // namespace qm::lookup
