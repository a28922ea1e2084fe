// Runs disc lookups on a thread of their own so that the window never waits for a server.
#pragma once

#include <QObject>
#include <QThread>

#include "lookupids.h"
#include "lookupoptions.h"
#include "release.h"

namespace qm::lookup {

class LookupClient;

class LookupService : public QObject {
  Q_OBJECT
 public:
  explicit LookupService(LookupOptions options = LookupOptionsFromEnvironment(),
                         QObject* parent = nullptr);
  ~LookupService() override;

  // Looks the disc up; Finished follows on this object's thread unless another Start or a Cancel
  // comes first (the older lookup's answer is dropped).
  void Start(const DiscIds& ids);
  void Cancel();

 signals:
  void Finished(const qm::lookup::LookupResult& result);

 private:
  void OnClientFinished(const LookupResult& result, quint64 serial);

  QThread m_thread;
  LookupClient* m_client = nullptr;  // lives on m_thread
  quint64 m_serial = 0;
};

}  // namespace qm::lookup
