/*
 * Resolves a disc's relative path against the base URL and hands the address to the shared
 * fetcher, once its scheme is known to be http.
 */
#include "arfetch.h"

namespace qm::verify {

QUrl ArBaseUrl() {
  QString base = qEnvironmentVariable(kArBaseUrlVariable);
  if (base.isEmpty()) base = QString::fromLatin1(kArDefaultBaseUrl);
  // Without a closing slash, resolving a relative path would replace the base's last segment.
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return QUrl(base);
}

QUrl ArFileUrl(const DiscIds& ids) {
  return ArBaseUrl().resolved(QUrl(ids.ArPath()));
}

FetchResult FetchArFile(const DiscIds& ids, int timeoutMs) {
  return FetchArUrl(ArFileUrl(ids), timeoutMs);
}

FetchResult FetchArUrl(const QUrl& url, int timeoutMs) {
  if (!url.isValid() || url.scheme() != QLatin1String("http")) {
    FetchResult bad;
    bad.reason = QStringLiteral("the database address \"%1\" is not an http URL")
                     .arg(ArBaseUrl().toString());
    return bad;
  }
  return net::FetchUrl(url, {}, kArMaxFileBytes, timeoutMs);
}

}  // namespace qm::verify
