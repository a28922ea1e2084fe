/*
 * Attaches a guard object to a network reply, which moves arriving data into its own body and
 * checks size and redirects on the way. The request has to be prepared first, since the redirect
 * policy set there makes Qt wait for the guard's approval. A refusal stores its reason, drops the
 * body and aborts the reply; callers then read the reason or the body through the guard, found
 * again as a named child of the reply.
 */
#include "guardedreply.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace qm::net {

namespace {

// How much the network thread may hand over before the reply's data is read: it then waits, so
// that a fast server cannot pile up data faster than the checks below see it.
constexpr qint64 kReadAhead = 256 * 1024;

int PortOf(const QUrl& url) {
  return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                         : 80);
}

bool SameServer(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && PortOf(a) == PortOf(b);
}

QString SizeText(qint64 bytes) {
  constexpr qint64 kMiB = 1024 * 1024;
  // Whole multiples read as MB: 4194304 gives "4 MB", while 1500000 stays "1500000 bytes".
  return bytes % kMiB == 0 ? QStringLiteral("%1 MB").arg(bytes / kMiB)
                           : QStringLiteral("%1 bytes").arg(bytes);
}

// The reply's data and the verdict, kept as a child of the reply.
class Guard : public QObject {
 public:
  Guard(QNetworkReply* reply, qint64 maxBytes, Redirects redirects)
      : QObject(reply),
        m_reply(reply),
        m_maxBytes(maxBytes),
        m_redirects(redirects),
        m_from(reply->url()) {
    setObjectName(Name());
  }
  static QString Name() { return QStringLiteral("qm::net::Guard"); }
  // Looked up by object name as a plain QObject, because Guard has no Q_OBJECT macro for findChild
  // to tell its type by.
  static Guard* Of(const QNetworkReply* reply) {
    return static_cast<Guard*>(reply->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly));
  }

  void Take() {
    // Aborting makes the reply emit finished, which leads back here; leftover data must not refill
    // the body after a refusal.
    if (!m_refusal.isEmpty()) return;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // A missing length header reads as 0, so the bytes themselves are counted as well, before they
    // are taken: with a limit of 1000 and 900 held, 100 more pass and 101 are refused.
    if (announced > m_maxBytes || m_body.size() + m_reply->bytesAvailable() > m_maxBytes)
      return Refuse(QStringLiteral("sent an answer larger than %1").arg(SizeText(m_maxBytes)));
    m_body += m_reply->readAll();
  }

  void Redirected(const QUrl& target) {
    // The target may be relative, so it is resolved against the URL asked last.
    const QUrl to = m_from.resolved(target);
    const bool allowed = m_redirects == Redirects::SameScheme
                             ? m_from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0
                             : SameServer(m_from, to);
    if (!allowed)
      return Refuse(QStringLiteral("redirected to another server (%1), not followed")
                        .arg(to.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    // The next redirect is judged against this hop, and whatever body came with the redirect
    // itself is dropped.
    m_from = to;
    m_body.clear();
    emit m_reply->redirectAllowed();
  }

  QByteArray m_body;
  QString m_refusal;

 private:
  void Refuse(const QString& why) {
    // Set before the abort, so that a Take called from within it already sees the refusal.
    m_refusal = why;
    m_body.clear();
    m_reply->abort();
  }

  QNetworkReply* m_reply;
  qint64 m_maxBytes;
  Redirects m_redirects;
  QUrl m_from;  // the URL asked last
};

}  // namespace

void PrepareRequest(QNetworkRequest* request) {
  request->setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::UserVerifiedRedirectPolicy);
}

void GuardReply(QNetworkReply* reply, qint64 maxBytes, Redirects redirects) {
  auto* guard = new Guard(reply, maxBytes, redirects);
  reply->setReadBufferSize(kReadAhead);
  // Headers arrive ahead of the body, so an announced size over the limit ends the reply early.
  QObject::connect(reply, &QNetworkReply::metaDataChanged, guard, [guard] { guard->Take(); });
  QObject::connect(reply, &QNetworkReply::readyRead, guard, [guard] { guard->Take(); });
  // Before the caller's own handler of finished, connected after this one.
  QObject::connect(reply, &QNetworkReply::finished, guard, [guard] { guard->Take(); });
  QObject::connect(reply, &QNetworkReply::redirected, guard,
                   [guard](const QUrl& target) { guard->Redirected(target); });
}

QByteArray GuardedBody(const QNetworkReply* reply) {
  const Guard* guard = Guard::Of(reply);
  return guard ? guard->m_body : QByteArray();
}

QString GuardRefusal(const QNetworkReply* reply) {
  const Guard* guard = Guard::Of(reply);
  return guard ? guard->m_refusal : QString();
}

}  // namespace qm::net
