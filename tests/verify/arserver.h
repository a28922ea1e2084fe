// The AccurateRip tests' server: the shared local HTTP server of the tests, answering GET
// requests from a table of paths the test fills. Paths not in the table are not found; an answer
// can stay silent to let a client time out.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include "fakehttpserver.h"

namespace qm::test {

struct HttpAnswer {
  int status = 200;
  QByteArray body = {};
  bool silent = false;       // accept the request and never answer
  QByteArray location = {};  // a Location header (for a redirect status)
  HttpResponse::Endless endless = HttpResponse::Endless::No;
};

class ArServer {
 public:
  ArServer();
  // "http://127.0.0.1:<port>/<prefix>/"
  QString BaseUrl(const QString& prefix = QStringLiteral("db")) const;
  void Answer(const QString& path, const HttpAnswer& answer);
  // The raw request heads received so far.
  QList<QByteArray> Requests() const;
  qint64 EndlessBytesSent() const { return m_http.EndlessBytesSent(); }

 private:
  HttpResponse Serve(const HttpRequest& request);

  mutable QMutex m_mutex;  // the table is read on the server's thread
  QHash<QString, HttpAnswer> m_answers;
  FakeHttpServer m_http;  // last: it stops before the table goes
};

}  // namespace qm::test
