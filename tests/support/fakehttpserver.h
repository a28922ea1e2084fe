// The tests' small HTTP/1.1 server on 127.0.0.1 (online lookups, AccurateRip). It runs on a thread
// of its own (so that a test may block on a child process or a window's event loop while it
// answers) and answers each GET with what the test's handler returns.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

namespace qm::test {

struct HttpRequest {
  QByteArray method;
  QByteArray target;                     // path and query, as sent
  QMap<QByteArray, QByteArray> headers;  // names in lowercase
  qint64 receivedMs = 0;                 // since the server started
  QByteArray head;                       // the request line and headers as received
  QByteArray Path() const {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);  // left() of -1 would be empty
  }
  QByteArray Query() const {
    return target.contains('?') ? target.mid(target.indexOf('?') + 1) : QByteArray();
  }
};

struct HttpResponse {
  // An answer without end: no Content-Length, `body` then filler sent for as long as the client
  // reads, in chunks (Transfer-Encoding: chunked) or as a body that only a close would end.
  enum class Endless { No, Chunked, Unsized };

  int status = 200;
  QByteArray body = {};
  QByteArray contentType = "application/json; charset=utf-8";
  bool silent = false;       // keep the connection open and never answer
  QByteArray location = {};  // a Location header (for a redirect status)
  Endless endless = Endless::No;
};

class FakeHttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;  // runs on the server's thread
  explicit FakeHttpServer(Handler handler);
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  QString BaseUrl() const;  // "http://127.0.0.1:<port>"
  QVector<HttpRequest> Requests() const;
  int RequestCount() const { return Requests().size(); }
  // The bytes of endless answers handed to the network so far.
  qint64 EndlessBytesSent() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace qm::test
