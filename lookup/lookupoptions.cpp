/*
 * Builds the lookup settings from the environment, with the public servers as defaults, and the
 * name sent with requests.
 */
#include "lookupoptions.h"

#include "lookupcache.h"
#include "lookuplog.h"
#include "lookupversion.h"

namespace qm::lookup {

namespace {

QUrl BaseUrl(const char* variable, const char* fallback) {
  const QString text = qEnvironmentVariable(variable);
  if (text.isEmpty()) return QUrl(QString::fromLatin1(fallback));
  const QUrl url(text, QUrl::StrictMode);
  if (url.isValid() &&
      (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
      !url.host().isEmpty())
    return url;
  qCWarning(lcLookup) << variable << "is not an http(s) URL, using" << fallback;
  return QUrl(QString::fromLatin1(fallback));
}

}  // namespace

LookupOptions LookupOptionsFromEnvironment() {
  LookupOptions options;
  options.musicBrainzUrl = BaseUrl("QUILLMERE_MUSICBRAINZ_URL", "https://musicbrainz.org");
  options.gnuDbUrl = BaseUrl("QUILLMERE_GNUDB_URL", "https://gnudb.gnudb.org");
  options.cacheFolder = LookupCache::DefaultFolder();
  return options;
}

QString UserAgent() {
  // MusicBrainz asks for a contact in the agent string, hence the parentheses.
  return QStringLiteral("Quillmere/%1 ( %2 )")
      .arg(QLatin1String(QUILLMERE_LOOKUP_VERSION), QLatin1String(QUILLMERE_LOOKUP_CONTACT));
}

}  // namespace qm::lookup
