/*
 * Finds a release's cover in the cache or over the network and reports it by one signal. Start
 * abandons what was running, then either queues an answer it already has or sends a request with a
 * deadline beside it. Reply, deadline and queued answer all end in Finish, and whichever comes
 * first makes the others stale through m_generation. FetchCoverNow wraps the same path in a local
 * event loop.
 */
#include "coverfetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "covercache.h"
#include "covercheck.h"
#include "coverlog.h"
#include "guardedreply.h"
#include "lookupoptions.h"

namespace qm::coverart {

namespace {

CoverResult NoCover(const QString& message, const QString& source) {
  qCInfo(lcCoverArt).noquote() << message << source;
  return {nullptr, message, source, false, {}};
}

}  // namespace

CoverFetcher::CoverFetcher(CoverOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
  m_deadline.setSingleShot(true);
  connect(&m_deadline, &QTimer::timeout, this, [this] {
    Finish(NoCover(QStringLiteral("Cover art not fetched: no answer within %1 seconds")
                       .arg(m_options.timeoutMs / 1000.0),
                   m_url));
  });
}

CoverFetcher::~CoverFetcher() {
  Cancel();
}

void CoverFetcher::Cancel() {
  // The generation must move before abort(), which emits finished at once: the handler set in
  // Start then sees an old number and does nothing but delete the reply. A queued answer is
  // dropped by the same comparison.
  ++m_generation;
  m_deadline.stop();
  if (m_reply) m_reply->abort();
}

void CoverFetcher::Start(const QString& releaseId) {
  Cancel();
  m_releaseId = releaseId;
  m_url = FrontCoverUrl(m_options.archiveUrl, releaseId).toString();
  const quint64 generation = m_generation;
  // Even an answer known at once arrives through the event loop, as a fetched one does.
  auto later = [this, generation](const CoverResult& result) {
    QTimer::singleShot(0, this, [this, generation, result] {
      if (generation == m_generation) Finish(result);
    });
  };
  // Tested before the cache is touched, so that an id reaches the cache, which names files after
  // it, only in the form FrontCoverUrl accepts.
  if (m_url.isEmpty())
    return later(NoCover(QStringLiteral("No cover art: the release is not a MusicBrainz release"),
                         releaseId));
  const CoverCache::Entry cached = CoverCache(m_options.cacheFolder).Load(releaseId);
  if (cached.state == CoverCache::State::Cover)
    return later(
        {std::make_shared<tagging::CoverImage>(cached.image), {}, cached.path, true, cached.path});
  if (cached.state == CoverCache::State::NoCover) {
    CoverResult none = NoCover(QStringLiteral("No cover art for this release"), cached.path);
    none.fromCache = true;
    return later(none);
  }
  if (!m_network) m_network = new QNetworkAccessManager(this);
  QNetworkRequest request{QUrl(m_url)};
  request.setHeader(QNetworkRequest::UserAgentHeader, lookup::UserAgent());
  request.setRawHeader("Accept", "image/jpeg, image/png");
  request.setMaximumRedirectsAllowed(5);
  request.setTransferTimeout(m_options.timeoutMs + 1000);  // the deadline ends it first
  net::PrepareRequest(&request);
  QNetworkReply* reply = m_network->get(request);
  m_reply = reply;
  // The archive serves its files from another host of its own.
  net::GuardReply(reply, kMaxCoverBytes, net::Redirects::SameScheme);
  connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
    reply->deleteLater();
    if (generation == m_generation) OnReply(reply);
  });
  m_deadline.start(m_options.timeoutMs);
}

QString CoverFetcher::Failure(QNetworkReply* reply) const {
  // The guard's refusal is looked at first, since a refused reply may also carry an HTTP status
  // that would hide the real reason. A status of 0 means that no HTTP answer came, which leaves
  // the network error's text.
  if (const QString refused = net::GuardRefusal(reply); !refused.isEmpty())
    return QStringLiteral("Cover art refused: the archive ") + refused;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status)
    return QStringLiteral("Cover art not fetched: the archive answered HTTP %1").arg(status);
  return QStringLiteral("Cover art not fetched: ") + reply->errorString();
}

void CoverFetcher::OnReply(QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const CoverCache cache(m_options.cacheFolder);
  // Only a 404 from the archive is remembered as "no cover". Timeouts, other statuses and refused
  // images are not stored, so the next Start for the release asks again.
  if (status == 404 && net::GuardRefusal(reply).isEmpty()) {
    cache.StoreNoCover(m_releaseId);
    return Finish(NoCover(QStringLiteral("No cover art for this release"), m_url));
  }
  if (reply->error() != QNetworkReply::NoError || !net::GuardRefusal(reply).isEmpty())
    return Finish(NoCover(Failure(reply), m_url));
  QString why;
  std::optional<tagging::CoverImage> image = CheckCover(net::GuardedBody(reply), &why);
  if (!image) return Finish(NoCover(QStringLiteral("Cover art refused: ") + why, m_url));
  QString file;
  // Stored before the image is moved into the result. The cover is delivered whether or not the
  // store succeeds.
  cache.StoreCover(m_releaseId, *image, &file);
  Finish({std::make_shared<tagging::CoverImage>(std::move(*image)), {}, m_url, false, file});
}

void CoverFetcher::Finish(const CoverResult& result) {
  // Cancel comes before the signal: it stops the deadline and outdates any other pending answer,
  // and a slot that calls Start again does not have its new fetch cancelled on return.
  Cancel();
  emit Finished(result);
}

CoverResult FetchCoverNow(const QString& releaseId, const CoverOptions& options) {
  CoverFetcher fetcher(options);
  CoverResult result;
  QEventLoop loop;
  QObject::connect(&fetcher, &CoverFetcher::Finished, &loop, [&](const CoverResult& r) {
    result = r;
    loop.quit();
  });
  // This relies on Start never emitting Finished directly: a quit() before exec() would be lost,
  // and the loop would then wait forever.
  fetcher.Start(releaseId);
  loop.exec();
  return result;
}

QString CoverLogText(const CoverResult& result) {
  if (!result.image) return result.message;
  const tagging::CoverImage& image = *result.image;
  const QString kind =
      image.mimeType == QLatin1String("image/png") ? QStringLiteral("PNG") : QStringLiteral("JPEG");
  return QStringLiteral("Cover: %1 (%2x%3 %4, %5 bytes)")
      .arg(result.source)
      .arg(image.width)
      .arg(image.height)
      .arg(kind)
      .arg(image.bytes.size());
}

}  // namespace qm::coverart
