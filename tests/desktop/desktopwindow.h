// The real main window with its desktop services on a private bus: the program's connections
// stand in for the session and system buses, and the test calls in through a connection of its
// own. The disc's tracks are long enough that none ends while a test looks at it.
#pragma once

#include <QDBusConnection>
#include <QVariant>
#include <memory>

#include "busclient.h"
#include "desktopbuses.h"
#include "privatebus.h"
#include "windowfixture.h"

namespace qm::test {

class DesktopWindowTest : public WindowTest {
 public:
  static FixtureDisc LongDisc();

 protected:
  DesktopWindowTest();
  // The window goes before the bus it is on.
  ~DesktopWindowTest() override { CloseWindow(); }

  void SetUp() override { ASSERT_TRUE(bus.Started()) << bus.Error().toStdString(); }

  // A player property, a root property, and a call of the player interface.
  QVariant Player(const char* property);
  QVariant Root(const char* property);
  QDBusMessage CallPlayer(const char* method, const QVariantList& args = {});
  // The engine's state of the window's stream.
  DWORD EngineState() const;
  double EngineSeconds() const;

  PrivateBus bus;
  QDBusConnection program = bus.Connect(QStringLiteral("program"));
  QDBusConnection services = bus.Connect(QStringLiteral("services"));
  QDBusConnection client = bus.Connect(QStringLiteral("client"));

 private:
  FixtureImage m_longImage;
  ScopedEnv m_longImages;
  desktop::ScopedBuses m_buses{desktop::DesktopBuses{program, program}};
};

}  // namespace qm::test
