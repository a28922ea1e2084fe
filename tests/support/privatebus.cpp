/*
 * Runs a separate D-Bus daemon for a test and hands out connections to it. The constructor writes
 * a configuration into the test's folder, starts the daemon and reads the address it prints; on
 * failure it sets m_error instead of throwing. Connect uses that address and records each name, so
 * that the destructor can close the connections before it stops the daemon.
 */
#include "privatebus.h"

#include <QFile>

namespace qm::test {
namespace {

// A session-type bus on a socket in the test's folder; everyone may own and call anything.
constexpr char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Limits each wait for output, not the start as a whole.
constexpr int kStartLimitMs = 10000;

}  // namespace

PrivateBus::PrivateBus() {
  const QString config = QString::fromStdString(m_dir.File("bus.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) {
    m_error = QStringLiteral("cannot write ") + config;
    return;
  }
  file.write(QString::fromLatin1(kConfig).arg(QString::fromStdString(m_dir.path())).toUtf8());
  // Closing flushes the text, so the daemon finds the complete configuration when it starts.
  file.close();
  // Without forking, the daemon remains the process that m_daemon controls, so terminate() reaches
  // it.
  m_daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
  // The daemon prints its address once it listens.
  while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(kStartLimitMs)) {
  }
  m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
  if (m_address.isEmpty())
    m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString() +
              QString::fromUtf8(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus() {
  for (const QString& name : m_connections) QDBusConnection::disconnectFromBus(name);
  m_daemon.terminate();
  m_daemon.waitForFinished();
}

QDBusConnection PrivateBus::Connect(const QString& name) {
  // Recorded even if connecting fails.
  m_connections << name;
  return QDBusConnection::connectToBus(m_address, name);
}

}  // namespace qm::test
