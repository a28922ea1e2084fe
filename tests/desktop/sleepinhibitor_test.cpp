// The inhibitor's choice of service and its release, against fake services on two private buses
// standing for the system and the session bus.
#include "sleepinhibitor.h"

#include <gtest/gtest.h>

#include <memory>

#include "fakeservices.h"
#include "privatebus.h"
#include "waiting.h"

namespace qm::desktop {
namespace {

using test::FakeLogind;
using test::FakePortal;
using test::FakeScreenSaver;
using Via = SleepInhibitor::Via;

// The fake's own copy of the lock's descriptor, in the reply it sent, is let go by the bus
// connection's thread a moment after the reply arrives; the lock is released once both are closed.
bool ReleasedSoon(const FakeLogind& logind) {
  return test::WaitUntil([&] { return !logind.Held(0); }, std::chrono::seconds(2));
}

class Inhibitor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(systemBus.Started()) << systemBus.Error().toStdString();
    ASSERT_TRUE(sessionBus.Started()) << sessionBus.Error().toStdString();
  }

  test::PrivateBus systemBus;
  test::PrivateBus sessionBus;
  // The services' side and the program's side of each bus.
  QDBusConnection systemServices = systemBus.Connect(QStringLiteral("system-services"));
  QDBusConnection sessionServices = sessionBus.Connect(QStringLiteral("session-services"));
  QDBusConnection system = systemBus.Connect(QStringLiteral("system-program"));
  QDBusConnection session = sessionBus.Connect(QStringLiteral("session-program"));
};

TEST_F(Inhibitor, TakesTheFirstServiceThereIsAndReleasesItWhenItGoes) {
  struct Case {
    const char* name;
    bool systemBusThere;
    bool logind, portal, screenSaver;
    Via via;
  };
  for (const Case& c : {
           Case{"logind on the system bus comes first", true, true, true, true, Via::Logind},
           Case{"without logind, the portal", true, false, true, true, Via::Portal},
           Case{"without a system bus, the portal", false, true, true, true, Via::Portal},
           Case{"the screensaver last", true, false, false, true, Via::ScreenSaver},
           Case{"no service at all: no lock, no failure", true, false, false, false, Via::None},
       }) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FakeLogind> logind;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<FakeScreenSaver> screenSaver;
    if (c.logind) logind = std::make_unique<FakeLogind>(systemServices);
    if (c.portal) portal = std::make_unique<FakePortal>(sessionServices);
    if (c.screenSaver) screenSaver = std::make_unique<FakeScreenSaver>(sessionServices);
    const QDBusConnection noBus(QStringLiteral("no such connection"));
    {
      const SleepInhibitor lock = SleepInhibitor::Take(QStringLiteral("Ripping a CD"),
                                                       c.systemBusThere ? system : noBus, session);
      EXPECT_EQ(lock.Held(), c.via);
      // Only the chosen service was asked, and its lock is held now.
      EXPECT_EQ(logind ? logind->calls.size() : 0u, c.via == Via::Logind ? 1u : 0u);
      EXPECT_EQ(portal ? portal->requests.size() : 0u, c.via == Via::Portal ? 1u : 0u);
      EXPECT_EQ(screenSaver ? screenSaver->inhibited.size() : 0u,
                c.via == Via::ScreenSaver ? 1u : 0u);
      if (c.via == Via::Logind) {
        EXPECT_EQ(logind->calls.front(), "sleep:idle|Quillmere|Ripping a CD|block");
        EXPECT_TRUE(logind->Held(0));
      }
      if (c.via == Via::Portal) {
        EXPECT_EQ(portal->flags.front(), 4u | 8u);  // suspend and idle
        EXPECT_EQ(portal->reasons.front(), "Ripping a CD");
        EXPECT_EQ(portal->requests.front()->closed, 0);
      }
      if (c.via == Via::ScreenSaver) {
        EXPECT_TRUE(screenSaver->uninhibited.empty());
      }
    }
    if (c.via == Via::Logind) {
      EXPECT_TRUE(ReleasedSoon(*logind));
    }
    if (c.via == Via::Portal) {
      EXPECT_EQ(portal->requests.front()->closed, 1);
    }
    if (c.via == Via::ScreenSaver) {
      EXPECT_EQ(screenSaver->uninhibited, screenSaver->inhibited);
    }
  }
}

TEST_F(Inhibitor, AMovedLockIsReleasedOnceByItsLastHolder) {
  FakeLogind logind(systemServices);
  FakeScreenSaver screenSaver(sessionServices);
  SleepInhibitor kept;
  {
    SleepInhibitor taken = SleepInhibitor::Take(QStringLiteral("x"), system, session);
    kept = std::move(taken);
    EXPECT_EQ(taken.Held(), Via::None);  // NOLINT(bugprone-use-after-move): what a move leaves
  }
  EXPECT_EQ(kept.Held(), Via::Logind);
  EXPECT_TRUE(logind.Held(0));
  kept.Release();
  EXPECT_TRUE(ReleasedSoon(logind));
  kept.Release();  // twice is harmless
  EXPECT_EQ(logind.calls.size(), 1u);
}

TEST_F(Inhibitor, SkippedForARipThatAsksNot) {
  const test::FakeLogind logind(systemServices);
  EXPECT_EQ(InhibitSleepForRip(true).Held(), Via::None);
  EXPECT_TRUE(logind.calls.isEmpty());
}

}  // namespace
}  // namespace qm::desktop
