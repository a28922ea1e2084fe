/*
 * The HTTP server calls back into Serve, which copies the answer for the request's exact target
 * out of the table under the mutex that Answer also takes, so a test can add or replace answers
 * while the server runs; an unlisted target gets the 404.
 */
#include "arserver.h"

namespace qm::test {

ArServer::ArServer() : m_http([this](const HttpRequest& r) { return Serve(r); }) {}

QString ArServer::BaseUrl(const QString& prefix) const {
  return m_http.BaseUrl() + QLatin1Char('/') + prefix + QLatin1Char('/');
}

void ArServer::Answer(const QString& path, const HttpAnswer& answer) {
  QMutexLocker lock(&m_mutex);
  m_answers[path] = answer;
}

QList<QByteArray> ArServer::Requests() const {
  QList<QByteArray> heads;
  for (const HttpRequest& r : m_http.Requests()) heads.append(r.head);
  return heads;
}

HttpResponse ArServer::Serve(const HttpRequest& request) {
  HttpAnswer answer{404, "not here"};
  {
    QMutexLocker lock(&m_mutex);
    answer = m_answers.value(QString::fromLatin1(request.target), answer);
  }
  return {answer.status, answer.body,     "application/octet-stream",
          answer.silent, answer.location, answer.endless};
}

}  // namespace qm::test
