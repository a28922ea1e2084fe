/*
 * Asks the database which entries it has for a disc, and downloads the parity of one of them. Both
 * calls go through the same steps: stop if lookups are off, build the address from the base URL,
 * check its scheme, fetch with a size and time limit, then parse the body. A failure comes back as
 * a reason in the result. The entry given to FetchCtdbParity supplies the parity address.
 */
#include "ctdbclient.h"

#include <QUrlQuery>

#include "ctdbparity.h"
#include "ctdbtoc.h"
#include "fetch.h"
#include "lookupversion.h"

namespace qm::lookup {

QUrl CtdbBaseUrl() {
  QString base = qEnvironmentVariable(kCtdbBaseUrlVariable);
  if (base.isEmpty()) base = QString::fromLatin1(kCtdbDefaultBaseUrl);
  // Without the slash, resolving a relative address would replace the last part of the path: "/db"
  // would lead to "/lookup2.php" instead of "/db/lookup2.php".
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return QUrl(base);
}

QUrl CtdbLookupUrl(const DiscToc& toc) {
  QUrl url = CtdbBaseUrl().resolved(QUrl(QStringLiteral("lookup2.php")));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("version"), QStringLiteral("3"));
  query.addQueryItem(QStringLiteral("ctdb"), QStringLiteral("1"));
  query.addQueryItem(QStringLiteral("fuzzy"), QStringLiteral("0"));
  query.addQueryItem(QStringLiteral("metadata"), QStringLiteral("none"));
  query.addQueryItem(QStringLiteral("toc"), CtdbTocText(toc));
  url.setQuery(query);
  return url;
}

QByteArray CtdbUserAgent() {
  return QByteArrayLiteral("Quillmere/") + QUILLMERE_LOOKUP_VERSION;
}

namespace {

bool HttpUrl(const QUrl& url) {
  return url.isValid() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace

CtdbAnswer LookUpCtdb(const DiscToc& toc, bool lookupsOn, int timeoutMs) {
  CtdbAnswer answer;
  if (!lookupsOn) {
    answer.status = CtdbLookupStatus::Off;
    answer.reason = QStringLiteral("lookups are off");
    return answer;
  }
  const QUrl url = CtdbLookupUrl(toc);
  // The base may come from the environment, so its scheme is checked before anything is sent. The
  // status stays at its default, Failed.
  if (!HttpUrl(url)) {
    answer.reason = QStringLiteral("the database address \"%1\" is not an http URL")
                        .arg(CtdbBaseUrl().toString());
    return answer;
  }
  const net::FetchAnswer fetched =
      net::FetchUrl(url, CtdbUserAgent(), kMaxCtdbAnswerBytes, timeoutMs);
  if (fetched.status == net::FetchStatus::NotFound) {
    answer.status = CtdbLookupStatus::NotFound;
    return answer;
  }
  if (fetched.status == net::FetchStatus::Failed) {
    answer.reason = fetched.reason;
    return answer;
  }
  QString error;
  std::optional<QVector<CtdbEntry>> entries = ParseCtdbAnswer(fetched.body, &error);
  if (!entries) {
    answer.reason = QStringLiteral("the database's answer was refused: ") + error;
    return answer;
  }
  answer.entries = *entries;
  // A well-formed answer without entries counts as NotFound, just like the server's own "not
  // found" above.
  answer.status = entries->isEmpty() ? CtdbLookupStatus::NotFound : CtdbLookupStatus::Found;
  return answer;
}

ParityDownload FetchCtdbParity(const CtdbEntry& entry, int parityBytes, bool lookupsOn,
                               int timeoutMs) {
  ParityDownload download;
  if (!lookupsOn) {
    download.reason = QStringLiteral("lookups are off");
    return download;
  }
  if (entry.parityUrl.isEmpty()) {
    download.reason = QStringLiteral("the database holds no parity for the entry");
    return download;
  }
  // A full address in the entry replaces the base altogether, which is why the scheme is checked
  // again here.
  const QUrl url = CtdbBaseUrl().resolved(QUrl(entry.parityUrl));
  if (!HttpUrl(url)) {
    download.reason = QStringLiteral("the parity address is not an http URL");
    return download;
  }
  // The file form wraps the parity in a few small boxes.
  constexpr qint64 kBoxesBytes = 64 * 1024;
  // The limit leaves room for the boxes; ExtractCtdbParity takes either the bare parity of exactly
  // parityBytes or the boxed form.
  const net::FetchAnswer fetched =
      net::FetchUrl(url, CtdbUserAgent(), parityBytes + kBoxesBytes, timeoutMs);
  if (fetched.status != net::FetchStatus::Found) {
    download.reason = fetched.status == net::FetchStatus::NotFound
                          ? QStringLiteral("the parity is not on the server")
                          : fetched.reason;
    return download;
  }
  const std::optional<QByteArray> parity = ExtractCtdbParity(fetched.body, parityBytes);
  if (!parity) {
    download.reason = QStringLiteral("the parity file is malformed");
    return download;
  }
  download.parity = *parity;
  return download;
}

}  // namespace qm::lookup
