// A small HTTP server on 127.0.0.1 for the tests: answers GET requests from a table the test
// fills, records every request, and can stay silent to let a client time out. Runs on the
// thread that owns it; the client's event loop drives it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <memory>

namespace qm::test {

struct HttpAnswer {
  int status = 200;
  QByteArray body;
  bool silent = false;  // accept the request and never answer
};

class ArServer : public QObject {
 public:
  ArServer();
  // "http://127.0.0.1:<port>/<prefix>/"
  QString BaseUrl(const QString& prefix = QStringLiteral("db")) const;
  void Answer(const QString& path, const HttpAnswer& answer) { m_answers[path] = answer; }
  // The raw request heads received so far.
  const QList<QByteArray>& Requests() const { return m_requests; }

 private:
  void OnConnection();

  QTcpServer m_server;
  QHash<QString, HttpAnswer> m_answers;
  QList<QByteArray> m_requests;
};

}  // namespace qm::test
