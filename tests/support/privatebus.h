// A D-Bus daemon of the test's own, started by the test and ended with it: the services a test
// fakes and the program's connections meet there, never on the machine's buses. It activates
// no services, so nothing but the test's own fakes answers.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <memory>

#include "discfixture.h"

namespace qm::test {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // False, with the daemon's complaint in Error(), when it did not start.
  bool Started() const { return !m_address.isEmpty(); }
  QString Error() const { return m_error; }
  // The address to put in DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS.
  QString Address() const { return m_address; }
  // A new connection of its own to the bus, named `name` within the process.
  QDBusConnection Connect(const QString& name);

 private:
  TempDir m_dir;
  QProcess m_daemon;
  QString m_address;
  QString m_error;
  QStringList m_connections;
};

}  // namespace qm::test
