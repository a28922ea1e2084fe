/*
 * Answers HTTP requests over loopback, taking each response from the handler. The constructor
 * starts the thread and waits until the port is known; the server and its sockets live on that
 * thread. A connection passes from Listen to Serve, which gathers the request head, then to
 * Answer, which records the request, calls the handler and writes one response or hands over to
 * StreamWithoutEnd.
 */
#include "fakehttpserver.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>

namespace qm::test {

// The handler, clock and port are set before the constructor returns and only read afterwards, so
// they need no lock. The request list and byte counter change while tests may read them.
struct FakeHttpServer::Impl {
  Handler handler;
  QThread thread;
  QObject* context = nullptr;    // lives on `thread`
  QTcpServer* server = nullptr;  // lives on `thread`; its sockets are its children
  quint16 port = 0;
  QElapsedTimer clock;
  mutable QMutex mutex;
  QVector<HttpRequest> requests;
  std::atomic<qint64> endlessBytes{0};

  void Listen();
  void Serve(QTcpSocket* socket);
  void Answer(QTcpSocket* socket, const QByteArray& head);
  void StreamWithoutEnd(QTcpSocket* socket, HttpResponse::Endless how, const QByteArray& first);
};

namespace {

QByteArray Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace

void FakeHttpServer::Impl::Listen() {
  server = new QTcpServer;
  server->listen(QHostAddress::LocalHost, 0);
  port = server->serverPort();
  QObject::connect(server, &QTcpServer::newConnection, server, [this] {
    while (QTcpSocket* s = server->nextPendingConnection()) Serve(s);
  });
}

void FakeHttpServer::Impl::Serve(QTcpSocket* socket) {
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
    if (socket->property("answered").toBool()) return;
    // A head may arrive in several pieces, so an unfinished one waits in a property until the
    // blank line comes. Bytes after that line, such as a request body, are dropped.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
      socket->setProperty("buffer", buffer);
      return;
    }
    socket->setProperty("answered", true);
    Answer(socket, buffer.left(end));
  });
}

void FakeHttpServer::Impl::Answer(QTcpSocket* socket, const QByteArray& head) {
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  HttpRequest request{first.value(0), first.value(1), {}, clock.elapsed(), head};
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon > 0)
      request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                             lines[i].mid(colon + 1).trimmed());
  }
  {
    // Stored before the handler runs, so silent requests count too and a client holding an answer
    // finds its request listed. The lock is released first, so the handler may call Requests()
    // without deadlock.
    QMutexLocker lock(&mutex);
    requests.append(request);
  }
  const HttpResponse response = handler(request);
  if (response.silent) return;
  QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                   Reason(response.status) + "\r\nContent-Type: " + response.contentType + "\r\n";
  if (!response.location.isEmpty()) out += "Location: " + response.location + "\r\n";
  if (response.endless != HttpResponse::Endless::No) {
    if (response.endless == HttpResponse::Endless::Chunked) out += "Transfer-Encoding: chunked\r\n";
    socket->write(out + "Connection: close\r\n\r\n");
    StreamWithoutEnd(socket, response.endless, response.body);
    return;
  }
  out += "Content-Length: " + QByteArray::number(response.body.size()) +
         "\r\nConnection: close\r\n\r\n" + response.body;
  socket->write(out);
  socket->disconnectFromHost();
}

// Keeps a few blocks queued on the socket until the client closes the connection.
void FakeHttpServer::Impl::StreamWithoutEnd(QTcpSocket* socket, HttpResponse::Endless how,
                                            const QByteArray& first) {
  constexpr qint64 kBlock = 64 * 1024, kQueued = 4 * kBlock;
  auto frame = [how](const QByteArray& data) {
    return how == HttpResponse::Endless::Chunked
               ? QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n"
               : data;
  };
  auto send = [this, socket](const QByteArray& bytes) {
    endlessBytes += bytes.size();
    socket->write(bytes);
  };
  // An empty chunk would end a chunked body, so an empty body is skipped. The byte count includes
  // chunk framing but not the response headers.
  if (!first.isEmpty()) send(frame(first));
  const QByteArray block = frame(QByteArray(kBlock, 'x'));
  auto fill = [socket, send, block] {
    // Runs again on each bytesWritten, so a slow client holds the queue near 256 KiB instead of
    // letting it grow without limit.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kQueued)
      send(block);
  };
  QObject::connect(socket, &QTcpSocket::bytesWritten, socket, fill);
  fill();
}

FakeHttpServer::FakeHttpServer(Handler handler) : m_impl(std::make_unique<Impl>()) {
  m_impl->handler = std::move(handler);
  m_impl->clock.start();
  m_impl->context = new QObject;
  m_impl->context->moveToThread(&m_impl->thread);
  QObject::connect(&m_impl->thread, &QThread::finished, m_impl->context, &QObject::deleteLater);
  m_impl->thread.start();
  // Blocks until Listen has run on the server's thread, so the port is set before BaseUrl can read
  // it.
  QMetaObject::invokeMethod(
      m_impl->context, [impl = m_impl.get()] { impl->Listen(); }, Qt::BlockingQueuedConnection);
}

// The server and its sockets must be deleted on their own thread, which must then stop before Impl
// destroys the QThread. The blocking call would deadlock on the server's thread, so the handler
// must not destroy the server.
FakeHttpServer::~FakeHttpServer() {
  QMetaObject::invokeMethod(
      m_impl->context, [impl = m_impl.get()] { delete impl->server; },
      Qt::BlockingQueuedConnection);
  m_impl->thread.quit();
  m_impl->thread.wait();
}

QString FakeHttpServer::BaseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port);
}

qint64 FakeHttpServer::EndlessBytesSent() const {
  return m_impl->endlessBytes;
}

QVector<HttpRequest> FakeHttpServer::Requests() const {
  QMutexLocker lock(&m_impl->mutex);
  return m_impl->requests;
}

}  // namespace qm::test
