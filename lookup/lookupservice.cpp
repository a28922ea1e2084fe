/*
 * Hands lookups to a LookupClient that lives on a private thread. Calls to it and results from it
 * are queued, so each object's code runs on its own thread. Start and Cancel both raise m_serial,
 * and a result is passed on only while the serial it carries is the current one.
 */
#include "lookupservice.h"

#include "lookupclient.h"

namespace qm::lookup {

LookupService::LookupService(LookupOptions options, QObject* parent) : QObject(parent) {
  qRegisterMetaType<LookupResult>();
  m_thread.setObjectName(QStringLiteral("disc lookup"));
  m_client = new LookupClient(std::move(options));
  m_client->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_client, &QObject::deleteLater);
  connect(m_client, &LookupClient::Finished, this, &LookupService::OnClientFinished,
          Qt::QueuedConnection);
  m_thread.start();
}

LookupService::~LookupService() {
  // The client and its network manager are deleted on their own thread before it ends.
  QMetaObject::invokeMethod(
      m_client, [client = m_client] { client->Cancel(); }, Qt::QueuedConnection);
  m_thread.quit();
  m_thread.wait();
}

void LookupService::Start(const DiscIds& ids) {
  const quint64 serial = ++m_serial;
  QMetaObject::invokeMethod(
      m_client, [client = m_client, ids, serial] { client->Start(ids, serial); },
      Qt::QueuedConnection);
}

void LookupService::Cancel() {
  ++m_serial;
  QMetaObject::invokeMethod(
      m_client, [client = m_client] { client->Cancel(); }, Qt::QueuedConnection);
}

void LookupService::OnClientFinished(const LookupResult& result, quint64 serial) {
  // An older result may already be queued when Start or Cancel runs, so it has to be refused on
  // delivery.
  if (serial != m_serial) return;
  emit Finished(result);
}

}  // namespace qm::lookup
