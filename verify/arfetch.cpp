#include "arfetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

#include "guardedreply.h"

namespace qm::verify {

QUrl ArBaseUrl() {
  QString base = qEnvironmentVariable(kArBaseUrlVariable);
  if (base.isEmpty()) base = QString::fromLatin1(kArDefaultBaseUrl);
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  return QUrl(base);
}

QUrl ArFileUrl(const DiscIds& ids) {
  return ArBaseUrl().resolved(QUrl(ids.ArPath()));
}

namespace {

FetchResult ReplyResult(QNetworkReply* reply, bool timedOut, int timeoutMs) {
  FetchResult result;
  const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (const QString refused = net::GuardRefusal(reply); !refused.isEmpty()) {
    result.reason = QStringLiteral("the server ") + refused;
  } else if (timedOut) {
    result.reason = QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000.0);
  } else if (http == 404) {
    result.status = FetchStatus::NotFound;
  } else if (reply->error() != QNetworkReply::NoError || http != 200) {
    result.reason =
        http > 0 ? QStringLiteral("the server answered HTTP %1").arg(http) : reply->errorString();
  } else {
    result.status = FetchStatus::Found;
    result.body = net::GuardedBody(reply);
  }
  return result;
}

}  // namespace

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
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  net::PrepareRequest(&request);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  net::GuardReply(reply.get(), kArMaxFileBytes);
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    loop.quit();
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timer.start(timeoutMs);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (timedOut) reply->abort();
  return ReplyResult(reply.get(), timedOut, timeoutMs);
}

}  // namespace qm::verify
