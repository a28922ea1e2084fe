#include "arserver.h"

#include <QTcpSocket>

namespace qm::test {

ArServer::ArServer() {
  m_server.listen(QHostAddress::LocalHost, 0);
  connect(&m_server, &QTcpServer::newConnection, this, &ArServer::OnConnection);
}

QString ArServer::BaseUrl(const QString& prefix) const {
  return QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_server.serverPort()).arg(prefix);
}

void ArServer::OnConnection() {
  while (QTcpSocket* socket = m_server.nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      m_requests.append(buffer->left(end));
      const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
      const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
      buffer->clear();
      const HttpAnswer answer = m_answers.value(path, HttpAnswer{404, "not here"});
      if (answer.silent) return;
      QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
      reply += "Content-Type: application/octet-stream\r\nConnection: close\r\n";
      reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
      socket->write(reply + answer.body);
      socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

}  // namespace qm::test
