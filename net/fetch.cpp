/*
 * Runs one GET as a blocking call: a local event loop turns until the reply finishes or a
 * single-shot timer fires, and the reply's state is then sorted into found, not found or failed.
 * The guard is attached before the loop's own handler of finished, so the last data is in its body
 * when the loop quits.
 */
#include "fetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

#include "guardedreply.h"

namespace qm::net {

namespace {

FetchAnswer Answer(QNetworkReply* reply, bool timedOut, int timeoutMs) {
  FetchAnswer answer;
  const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Asked first, because a refusal aborts the reply, which would otherwise be reported as a plain
  // network error.
  if (const QString refused = GuardRefusal(reply); !refused.isEmpty()) {
    answer.reason = QStringLiteral("the server ") + refused;
  } else if (timedOut) {
    answer.reason = QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000.0);
  } else if (http == 404) {
    answer.status = FetchStatus::NotFound;
  } else if (reply->error() != QNetworkReply::NoError || http != 200) {
    answer.reason =
        http > 0 ? QStringLiteral("the server answered HTTP %1").arg(http) : reply->errorString();
  } else {
    answer.status = FetchStatus::Found;
    answer.body = GuardedBody(reply);
  }
  return answer;
}

}  // namespace

FetchAnswer FetchUrl(const QUrl& url, const QByteArray& userAgent, qint64 maxBytes, int timeoutMs) {
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  PrepareRequest(&request);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  if (!userAgent.isEmpty()) request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
  // Declared after the manager, so the reply is destroyed before it.
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  GuardReply(reply.get(), maxBytes);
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
  // A reply that has already finished will not signal again, and the loop would then sit until the
  // timeout.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (timedOut) reply->abort();
  return Answer(reply.get(), timedOut, timeoutMs);
}

}  // namespace qm::net
