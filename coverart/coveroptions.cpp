/*
 * Settles where covers are asked for and kept, and builds the address of one release's front
 * image. The environment may replace the archive's base URL; a value that does not qualify is
 * logged and the public archive used instead.
 */
#include "coveroptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "coverlog.h"
#include "lookupcache.h"

namespace qm::coverart {

namespace {

constexpr const char* kPublicArchive = "https://coverartarchive.org";

QUrl ArchiveUrl() {
  const QString text = qEnvironmentVariable("QUILLMERE_COVERART_URL");
  if (text.isEmpty()) return QUrl(QString::fromLatin1(kPublicArchive));
  const QUrl url(text, QUrl::StrictMode);
  // The host is required as well as the scheme. A bare "localhost:8080" is refused, because it
  // parses with "localhost" as its scheme.
  if (url.isValid() &&
      (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
      !url.host().isEmpty())
    return url;
  qCWarning(lcCoverArt) << "QUILLMERE_COVERART_URL is not an http(s) URL, using" << kPublicArchive;
  return QUrl(QString::fromLatin1(kPublicArchive));
}

}  // namespace

CoverOptions CoverOptionsFromEnvironment() {
  CoverOptions options;
  options.archiveUrl = ArchiveUrl();
  options.cacheFolder =
      QFileInfo(lookup::LookupCache::DefaultFolder()).dir().filePath(QStringLiteral("covers"));
  return options;
}

QUrl FrontCoverUrl(const QUrl& archive, const QString& releaseId) {
  static const QRegularExpression kMbid(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
  // Only lower-case hexadecimal in 8-4-4-4-12 groups matches; callers take the empty URL as "not a
  // MusicBrainz release".
  if (!kMbid.match(releaseId).hasMatch()) return {};
  QString base = archive.toString(QUrl::StripTrailingSlash);
  return QUrl(base + QStringLiteral("/release/") + releaseId + QStringLiteral("/front-500"));
}

}  // namespace qm::coverart
