// The front cover of one release: the cache, else one request to the Cover Art Archive that ends
// within the options' time. Asynchronous on the thread the fetcher lives on. Nothing is asked
// when the caller does not start it: the session starts it only with lookups on and covers
// wanted (no --no-cover).
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "coveroptions.h"
#include "trackfacts.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace qm::coverart {

struct CoverResult {
  std::shared_ptr<const tagging::CoverImage> image;  // null: no cover
  QString message;  // one quiet line when there is no cover; empty when there is
  QString source;   // the URL asked, or the cache file the cover came from
  bool fromCache = false;
  QString file;  // the cache file that holds the image; empty without a cache
};

class CoverFetcher : public QObject {
  Q_OBJECT
 public:
  explicit CoverFetcher(CoverOptions options, QObject* parent = nullptr);
  ~CoverFetcher() override;

  // Finished follows exactly once per Start (at once from the cache, or for an id that is not a
  // MusicBrainz release's). A fetch still running is abandoned without a Finished.
  void Start(const QString& releaseId);
  // Abandons the running fetch; no Finished follows.
  void Cancel();

 signals:
  void Finished(const qm::coverart::CoverResult& result);

 private:
  void OnReply(QNetworkReply* reply);
  void Finish(const CoverResult& result);
  QString Failure(QNetworkReply* reply) const;

  CoverOptions m_options;
  QNetworkAccessManager* m_network = nullptr;
  QTimer m_deadline;
  QPointer<QNetworkReply> m_reply;
  QString m_releaseId;
  QString m_url;
  quint64 m_generation = 0;
};

// Runs one fetch to its end in the calling thread (for quillmere-rip).
CoverResult FetchCoverNow(const QString& releaseId, const CoverOptions& options);

// "Cover: <source> (500x500 JPEG, 48213 bytes)", or the result's quiet line, for the rip log.
QString CoverLogText(const CoverResult& result);

}  // namespace qm::coverart

Q_DECLARE_METATYPE(qm::coverart::CoverResult)
