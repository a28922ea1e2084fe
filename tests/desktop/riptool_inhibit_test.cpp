// quillmere-rip keeps the machine awake while it rips, unless told not to, through the same
// inhibitor as the window: logind's on the system bus, here a fake on a private bus.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>

#include "discfixture.h"
#include "fakeservices.h"
#include "privatebus.h"
#include "waiting.h"

namespace qm::test {
namespace {

const QString kNoBus = QStringLiteral("unix:path=/nonexistent/quillmere-test-bus");
const QString kNote = QStringLiteral("nothing keeps the machine from sleeping during this rip");

TEST(RipToolInhibitor, HoldsTheLockForTheRipUnlessToldNot) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Started()) << bus.Error().toStdString();
  FakeLogind logind(bus.Connect(QStringLiteral("services")));
  TempDir dir;
  const FixtureImage image = WriteFixture(dir.path(), "disc", AudioDisc({1.0}));
  struct Case {
    const char* name;
    bool systemBus;  // the private bus stands for the system bus; else there is none
    bool noInhibit;
    size_t calls;  // Inhibit calls logind gets
    bool note;     // standard error says that nothing keeps the machine awake
  };
  size_t before = 0;
  for (const Case& c : {Case{"kept awake through logind", true, false, 1, false},
                        Case{"--no-inhibit asks nothing", true, true, 0, false},
                        Case{"no bus at all: said, and the rip goes on", false, false, 0, true},
                        Case{"no bus and --no-inhibit: nothing said", false, true, 0, false}}) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
    env.insert("XDG_STATE_HOME", QString::fromStdString(dir.File("state")));
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", c.systemBus ? bus.Address() : kNoBus);
    env.insert("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    QStringList args{"rip", "-d", QString::fromStdString(image.cuePath),    "-f",
                     "wav", "-o", QString::fromStdString(dir.File(c.name)), "--no-lookup"};
    if (c.noInhibit) args << "--no-inhibit";
    QProcess rip;
    rip.setProcessEnvironment(env);
    rip.start(QStringLiteral(QUILLMERE_RIP_PATH), args);
    // The fake answers on this thread: the wait lets its events through.
    ASSERT_TRUE(WaitWithEvents([&] { return rip.state() == QProcess::NotRunning; },
                               std::chrono::seconds(60)));
    const QString err = QString::fromLocal8Bit(rip.readAllStandardError());
    EXPECT_EQ(rip.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(logind.calls.size() - before, c.calls);
    if (c.calls) {
      EXPECT_EQ(logind.calls.back(), "sleep:idle|Quillmere|Ripping a CD|block");
    }
    EXPECT_EQ(err.contains(kNote), c.note) << err.toStdString();
    before = logind.calls.size();
  }
  // A rip that has ended holds nothing.
  EXPECT_EQ(logind.HeldCount(), 0u);
}

}  // namespace
}  // namespace qm::test
