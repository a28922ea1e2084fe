// Where the covers come from and where they are kept.
#pragma once

#include <QString>
#include <QUrl>

namespace qm::coverart {

// One request per release, answered or not within this time.
constexpr int kCoverTimeoutMs = 8000;

struct CoverOptions {
  QUrl archiveUrl;  // base URL: a release's cover is <base>/release/<id>/front-500
  int timeoutMs = kCoverTimeoutMs;
  QString cacheFolder;  // empty: no cache
};

// The public archive, or the base URL in QUILLMERE_COVERART_URL; the cache beside the lookup
// cache ($XDG_CACHE_HOME/Quillmere/covers).
CoverOptions CoverOptionsFromEnvironment();

// The 500-pixel front image of the release, or an empty URL when `releaseId` is not a
// MusicBrainz id (a GnuDB entry's id, say).
QUrl FrontCoverUrl(const QUrl& archive, const QString& releaseId);

}  // namespace qm::coverart
