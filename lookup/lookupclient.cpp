/*
 * Runs one lookup as a chain of callbacks: the cache, else a MusicBrainz request, else a GnuDB
 * query and a read per match, ending in Finish. Requests go out one after another through Get, and
 * m_result and m_errors gather what they bring. m_generation, raised by Cancel, lets a delayed
 * callback see that its lookup is over. One deadline covers all the requests. LookupNow wraps the
 * client in an event loop for callers that want to wait.
 */
#include "lookupclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>

#include "cddbparser.h"
#include "guardedreply.h"
#include "lookupcache.h"
#include "lookuplog.h"
#include "lookuptext.h"
#include "lookupversion.h"
#include "musicbrainzparser.h"
#include "throttle.h"

namespace qm::lookup {

namespace {

constexpr int kMaxGnuDbReads = 3;

QString Joined(const QUrl& base, const QString& path) {
  QString text = base.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
  while (text.endsWith('/')) text.chop(1);
  return text + path;
}

}  // namespace

LookupClient::LookupClient(LookupOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_deadline(this) {
  m_deadline.setSingleShot(true);
  connect(&m_deadline, &QTimer::timeout, this, &LookupClient::TimedOut);
}

LookupClient::~LookupClient() {
  Cancel();
}

void LookupClient::Start(const DiscIds& ids, quint64 tag) {
  Cancel();
  m_tag = tag;
  m_running = true;
  m_ids = ids;
  m_result = LookupResult();
  m_result.discId = ids.musicBrainz;
  m_errors.clear();
  m_matches.clear();
  if (!m_options.cacheFolder.isEmpty()) {
    if (auto cached = LookupCache(m_options.cacheFolder).Load(ids.musicBrainz, ids.TrackCount())) {
      m_result.releases = *cached;
      m_result.fromCache = true;
      // A Cancel or another Start before the timer fires changes m_generation, and this cached
      // result is then not reported.
      const quint64 generation = m_generation;
      // Finished is always emitted after Start returns, as for a server's answer.
      QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation) Finish(LookupStatus::Found, {});
      });
      return;
    }
  }
  if (!m_network) m_network = new QNetworkAccessManager(this);
  // Started before the wait for a MusicBrainz slot, so that wait counts against the time too.
  m_deadline.start(m_options.timeoutMs);
  AskMusicBrainz();
}

void LookupClient::Cancel() {
  // Raised before the abort, which can emit finished at once: Get's callback must already see the
  // lookup as over, or it would hand the aborted reply to a handler.
  ++m_generation;
  m_running = false;
  m_deadline.stop();
  if (m_reply) m_reply->abort();
}

void LookupClient::AskMusicBrainz() {
  const QUrl url(
      Joined(m_options.musicBrainzUrl, QStringLiteral("/ws/2/discid/")) + m_ids.musicBrainz +
      QStringLiteral("?toc=") + m_ids.Toc('+') +
      QStringLiteral(
          "&cdstubs=no&inc=recordings+artist-credits+labels+release-groups+isrcs&fmt=json"));
  const quint64 generation = m_generation;
  QTimer::singleShot(ReserveMusicBrainzSlot(), this, [this, url, generation] {
    if (generation == m_generation) Get(url, [this](QNetworkReply* r) { OnMusicBrainz(r); });
  });
}

void LookupClient::OnMusicBrainz(QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A 404 means the disc is unknown, not that the server failed. It is tested before ReplyOk,
  // which would add it to m_errors and turn a later NotFound into Failed.
  if (status == 404) return AskGnuDb();
  if (!ReplyOk(reply, QStringLiteral("MusicBrainz"))) return AskGnuDb();
  QString error;
  const auto answer =
      ParseMusicBrainz(net::GuardedBody(reply), m_ids.musicBrainz, m_ids.TrackCount(), &error);
  if (!answer) {
    m_errors << error;
    return AskGnuDb();
  }
  m_result.notes << answer->notes;
  m_result.releases = answer->releases;
  if (m_result.releases.isEmpty()) return AskGnuDb();
  Finish(LookupStatus::Found, {});
}

QUrl LookupClient::GnuDbUrl(const QString& command) const {
  const QString hello = QStringLiteral("&hello=quillmere+localhost+Quillmere+") +
                        QLatin1String(QUILLMERE_LOOKUP_VERSION) + QStringLiteral("&proto=6");
  return QUrl(Joined(m_options.gnuDbUrl, QStringLiteral("/~cddb/cddb.cgi?cmd=")) + command + hello);
}

// GnuDB is asked for the whole disc, as its entries are filed: an enhanced CD's entry lists its
// data track too, and its id counts it.
void LookupClient::AskGnuDb() {
  // For three offsets the command is cddb+query, the id and 3, then the three offsets and the
  // length in seconds.
  QStringList query{QStringLiteral("cddb+query"), m_ids.cddb,
                    QString::number(m_ids.cddbOffsets.size())};
  for (int offset : m_ids.cddbOffsets) query << QString::number(offset);
  query << QString::number(m_ids.cddbSeconds);
  Get(GnuDbUrl(query.join('+')), [this](QNetworkReply* r) { OnGnuDbQuery(r); });
}

void LookupClient::OnGnuDbQuery(QNetworkReply* reply) {
  // MusicBrainz has given no releases when GnuDB is asked, so there is nothing to fall back on.
  if (!ReplyOk(reply, QStringLiteral("GnuDB"))) return Finish(LookupStatus::Failed, {});
  QString error;
  const std::optional<CddbQueryAnswer> answer = ParseCddbQuery(net::GuardedBody(reply), &error);
  if (!answer) {
    m_errors << error;
    return Finish(LookupStatus::Failed, {});
  }
  m_result.notes << answer->notes;
  m_matches = answer->matches.mid(0, kMaxGnuDbReads);
  ReadNextGnuDbMatch();
}

// Called again after each read, whether it worked or not, until m_matches is empty. NotFound is
// reported only if no error was recorded, since a server that failed might have known the disc.
void LookupClient::ReadNextGnuDbMatch() {
  if (m_matches.isEmpty()) {
    if (!m_result.releases.isEmpty()) return Finish(LookupStatus::Found, {});
    return Finish(m_errors.isEmpty() ? LookupStatus::NotFound : LookupStatus::Failed, {});
  }
  const CddbMatch match = m_matches.takeFirst();
  Get(GnuDbUrl(QStringLiteral("cddb+read+%1+%2").arg(match.category, match.discId)),
      [this](QNetworkReply* r) { OnGnuDbRead(r); });
}

void LookupClient::OnGnuDbRead(QNetworkReply* reply) {
  // A failed read does not end the lookup, as the next match may still serve. A refused reply goes
  // to m_errors, an entry that cannot be parsed only to the notes.
  if (ReplyOk(reply, QStringLiteral("GnuDB"))) {
    QString error;
    std::optional<Release> r =
        ParseCddbRead(net::GuardedBody(reply), m_ids.cddbOffsets.size(), &error, &m_result.notes);
    if (r) {
      // The releases cover the tracks the MusicBrainz id does, whichever service found them.
      auto& tracks = r->metadata.tracks;
      // With 13 offsets and m_ids.last at 12, the entry's track 13 is dropped here; the parser was
      // given all 13, as the entry lists them.
      tracks.erase(std::remove_if(tracks.begin(), tracks.end(),
                                  [this](const metadata::TrackMetadata& t) {
                                    return t.number < m_ids.first || t.number > m_ids.last;
                                  }),
                   tracks.end());
      m_result.releases.append(std::move(*r));
    } else
      m_result.notes << error;
  }
  ReadNextGnuDbMatch();
}

void LookupClient::Get(const QUrl& url, const Handler& handler) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
  request.setRawHeader("Accept", "application/json, text/plain");
  net::PrepareRequest(&request);
  // The deadline, not the transfer timeout, ends a lookup that gets no answer.
  request.setTransferTimeout(qMax(1, m_deadline.remainingTime()) + 1000);
  QNetworkReply* reply = m_network->get(request);
  m_reply = reply;
  const quint64 generation = m_generation;
  net::GuardReply(reply, kMaxAnswerBytes);
  connect(reply, &QNetworkReply::finished, this, [this, reply, generation, handler] {
    // Done for abandoned replies too, so a cancelled lookup's reply is still freed.
    reply->deleteLater();
    if (generation == m_generation && m_running) handler(reply);
  });
}

bool LookupClient::ReplyOk(QNetworkReply* reply, const QString& server) {
  if (const QString refused = net::GuardRefusal(reply); !refused.isEmpty()) {
    m_errors << server + ' ' + refused;
    return false;
  }
  if (reply->error() == QNetworkReply::NoError) return true;
  // The status is 0 when no HTTP answer came, as on a refused connection; the text is then taken
  // from the reply's own error.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  m_errors << (status ? QStringLiteral("%1 answered HTTP %2").arg(server).arg(status)
                      : QStringLiteral("%1: %2").arg(
                            server, CleanField(reply->errorString(), {}, nullptr)));
  return false;
}

void LookupClient::TimedOut() {
  // Time can run out between GnuDB reads; the releases already read are then kept and reported as
  // found.
  if (!m_result.releases.isEmpty()) return Finish(LookupStatus::Found, {});
  Finish(LookupStatus::Failed, QStringLiteral("Disc lookup failed: no answer within %1 seconds")
                                   .arg(m_options.timeoutMs / 1000.0));
}

void LookupClient::Finish(LookupStatus status, const QString& message) {
  // Cancel below clears m_running, so a second call does nothing and Finished goes out once per
  // Start.
  if (!m_running) return;
  Cancel();
  m_result.status = status;
  m_result.message = message;
  if (status == LookupStatus::NotFound && message.isEmpty())
    m_result.message = QStringLiteral("No disc information found online");
  if (status == LookupStatus::Failed && message.isEmpty())
    m_result.message = QStringLiteral("Disc lookup failed: ") + m_errors.join(QStringLiteral("; "));
  m_result.notes.removeDuplicates();
  for (const QString& note : std::as_const(m_result.notes)) qCInfo(lcLookup) << note;
  // Only releases fresh from a server are stored: a disc not found is asked for again next time,
  // and cached ones need no rewrite.
  if (status == LookupStatus::Found && !m_result.fromCache && !m_options.cacheFolder.isEmpty())
    LookupCache(m_options.cacheFolder).Store(m_ids.musicBrainz, m_result.releases);
  if (status != LookupStatus::Found) qCInfo(lcLookup) << m_result.message << m_errors;
  emit Finished(m_result, m_tag);
}

LookupResult LookupNow(const DiscIds& ids, const LookupOptions& options) {
  LookupClient client(options);
  LookupResult result;
  QEventLoop loop;
  // The result is copied because `r` belongs to the client, which ends with this function.
  // Finished cannot come before exec, since Start returns first, so the quit is not lost.
  QObject::connect(&client, &LookupClient::Finished, &loop, [&](const LookupResult& r, quint64) {
    result = r;
    loop.quit();
  });
  client.Start(ids);
  loop.exec();
  return result;
}

}  // namespace qm::lookup
