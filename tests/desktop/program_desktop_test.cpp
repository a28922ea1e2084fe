// The window's executable itself: on a session bus the desktop reaches its player and can end
// it; without one it runs all the same and says so once.
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>

#include "busclient.h"
#include "discfixture.h"
#include "privatebus.h"
#include "waiting.h"

namespace qm::test {
namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.quillmere");
// Only the fixed start of the line, up to the bracket; the text inside the bracket is not
// compared.
const QString kNoBusLine = QStringLiteral("quillmere: no D-Bus session bus (");

class Program : public ::testing::Test {
 protected:
  // Runs the built executable as a child process on the given bus address. Its settings and state
  // go below the temporary folder, so a run neither reads nor changes those of the user.
  void Start(const QString& sessionBus) {
    const FixtureImage image = WriteFixture(dir.path(), "disc", AudioDisc({2.0}));
    // The child inherits the test's own environment, and only the entries below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
    env.insert("XDG_STATE_HOME", QString::fromStdString(dir.File("state")));
    env.insert("QUILLMERE_DISC_IMAGES", QString::fromStdString(image.cuePath));
    env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILLMERE_PATH), {});
    ASSERT_TRUE(program.waitForStarted());
  }
  // Ends a program that a test left running, as the one without a bus does, or one whose test
  // stopped at a failed assertion.
  ~Program() override {
    if (program.state() == QProcess::NotRunning) return;
    program.kill();
    program.waitForFinished();
  }

  // Declared before the process, so it is destroyed after it: the folder outlives the program that
  // uses it.
  TempDir dir;
  QProcess program;
  QString err;
};

TEST_F(Program, OnASessionBusItsPlayerIsThereAndQuitEndsIt) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Started()) << bus.Error().toStdString();
  QDBusConnection client = bus.Connect(QStringLiteral("client"));
  Start(bus.Address());
  // A started process is not yet a ready one, so the test waits for the name to appear on the bus
  // before it calls the player.
  ASSERT_TRUE(
      WaitWithEvents([&] { return client.interface()->isServiceRegistered(kService).value(); },
                     std::chrono::seconds(60)))
      << program.readAllStandardError().toStdString();
  EXPECT_EQ(
      GetProperty(client, kService, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", "Identity")
          .toString(),
      "Quillmere");
  CallAndWait(client, kService, "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2", "Quit");
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 0);
  // Nothing has read standard error before this on a passing run, so the check covers the
  // program's whole output.
  EXPECT_FALSE(QString::fromLocal8Bit(program.readAllStandardError()).contains(kNoBusLine));
}

TEST_F(Program, WithoutASessionBusItRunsAndSaysSoOnce) {
  // No socket exists at this path, so connecting fails whether or not the machine running the test
  // has a session bus.
  Start(QStringLiteral("unix:path=/nonexistent/quillmere-test-bus"));
  // The line comes as the window is made; the program goes on running after it.
  ASSERT_TRUE(WaitWithEvents(
      [&] {
        // Reading empties the process's buffer, and a line may come in pieces, so the pieces are
        // gathered in err.
        err += QString::fromLocal8Bit(program.readAllStandardError());
        // A program that exits early ends the wait too, and the next check then fails at once with
        // its output instead of after 60 seconds.
        return err.contains(kNoBusLine) || program.state() == QProcess::NotRunning;
      },
      std::chrono::seconds(60)));
  EXPECT_EQ(program.state(), QProcess::Running) << err.toStdString();
  EXPECT_EQ(err.count(kNoBusLine), 1) << err.toStdString();
  EXPECT_TRUE(
      err.contains(QStringLiteral("media keys, desktop player controls and notifications "
                                  "are off\n")))
      << err.toStdString();
}

}  // namespace
}  // namespace qm::test
