// One guarded GET run to its end on the calling thread: the request sends the URL and the given
// User-Agent (Qt's own when it is empty), nothing else; the answer is read up to a size limit,
// redirects are followed only within the same server, and the whole exchange ends within the
// timeout. Needs a QCoreApplication.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qm::net {

enum class FetchStatus { Found, NotFound, Failed };

struct FetchAnswer {
  FetchStatus status = FetchStatus::Failed;
  QByteArray body;  // Found
  QString reason;   // Failed: "no answer within 5 s", "the server answered HTTP 500"...
};

FetchAnswer FetchUrl(const QUrl& url, const QByteArray& userAgent, qint64 maxBytes, int timeoutMs);

}  // namespace qm::net
