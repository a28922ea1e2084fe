// One disc's online lookup: the cache, then MusicBrainz (disc id, with the TOC for a fuzzy match
// when the id is unknown), then GnuDB. Asynchronous on the thread the client lives on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "cddbparser.h"
#include "lookupids.h"
#include "lookupoptions.h"
#include "release.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace qm::lookup {

class LookupClient : public QObject {
  Q_OBJECT
 public:
  explicit LookupClient(LookupOptions options, QObject* parent = nullptr);
  ~LookupClient() override;

  // Starts looking the disc up; Finished follows exactly once with `tag`, within the options'
  // timeout. A lookup still running is abandoned without a Finished.
  void Start(const DiscIds& ids, quint64 tag = 0);
  // Abandons the running lookup; no Finished follows.
  void Cancel();

 signals:
  void Finished(const qm::lookup::LookupResult& result, quint64 tag);

 private:
  using Handler = std::function<void(QNetworkReply*)>;
  void AskMusicBrainz();
  void OnMusicBrainz(QNetworkReply* reply);
  void AskGnuDb();
  void OnGnuDbQuery(QNetworkReply* reply);
  void ReadNextGnuDbMatch();
  void OnGnuDbRead(QNetworkReply* reply);
  void Get(const QUrl& url, const Handler& handler);
  bool ReplyOk(QNetworkReply* reply, const QString& server);
  QUrl GnuDbUrl(const QString& command) const;
  void Finish(LookupStatus status, const QString& message);
  void TimedOut();

  LookupOptions m_options;
  QNetworkAccessManager* m_network = nullptr;
  QTimer m_deadline;
  QPointer<QNetworkReply> m_reply;
  DiscIds m_ids;
  LookupResult m_result;
  QStringList m_errors;
  QVector<CddbMatch> m_matches;
  quint64 m_generation = 0;
  quint64 m_tag = 0;
  bool m_running = false;
};

// Runs one lookup to its end in the calling thread (for quillmere-rip).
LookupResult LookupNow(const DiscIds& ids, const LookupOptions& options);

}  // namespace qm::lookup
