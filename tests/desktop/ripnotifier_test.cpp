// The notification at the end of a rip, against a fake notification server on a private bus.
#include "ripnotifier.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fakeservices.h"
#include "privatebus.h"
#include "waiting.h"

namespace qm::desktop {
namespace {

TEST(RipNotification, SaysHowTheJobEnded) {
  struct Case {
    const char* name;
    // In order: album, tracks ripped, tracks failed, files not written, cancelled, AccurateRip
    // summary, folder.
    RipEnd end;
    const char* summary;
    const char* body;
  };
  const QString ar = QStringLiteral("All tracks accurately ripped");
  // Cancelled is decided first, then failed, then completed. A failed track or a file that was not
  // written is enough for a failure: two tracks ripped and none failed still gives "Ripping
  // failed" when the rip log is missing. In the body, a missing album or AccurateRip summary
  // leaves no blank line, the failed count appears only when it is above 0, and "track" is
  // singular for 1 but not for 0.
  for (const Case& c : {
           Case{"completed",
                {"Tidewater Songs", 3, 0, {}, false, ar, "/music"},
                "Ripping completed",
                "Tidewater Songs\n3 tracks ripped\nAll tracks accurately ripped"},
           Case{"one track, no album",
                {"", 1, 0, {}, false, ar, "/music"},
                "Ripping completed",
                "1 track ripped\nAll tracks accurately ripped"},
           Case{"cancelled after one",
                {"A", 1, 0, {}, true, ar, "/m"},
                "Ripping cancelled",
                "A\n1 track ripped\nAll tracks accurately ripped"},
           Case{"failed tracks",
                {"A", 1, 2, {}, false, "", "/m"},
                "Ripping failed",
                "A\n1 track ripped, 2 failed"},
           Case{"every track, but no rip log",
                {"A", 2, 0, {"rip log not written: full"}, false, ar, "/m"},
                "Ripping failed",
                "A\n2 tracks ripped\nAll tracks accurately ripped\nrip log not written: full"},
           Case{"cancelled wins over failed",
                {"A", 0, 1, {}, true, "", "/m"},
                "Ripping cancelled",
                "A\n0 tracks ripped, 1 failed"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NotificationSummary(c.end), QString::fromUtf8(c.summary));
    EXPECT_EQ(NotificationBody(c.end), QString::fromUtf8(c.body));
  }
}

TEST(RipNotification, IsSentWithAnActionThatOpensTheFolder) {
  test::PrivateBus bus;
  ASSERT_TRUE(bus.Started()) << bus.Error().toStdString();
  // The fake server and the notifier have a connection each, so the messages really cross the bus.
  // The server is there before the first notification is sent.
  test::FakeNotifications server(bus.Connect(QStringLiteral("server")));
  QStringList opened;
  RipNotifier notifier(bus.Connect(QStringLiteral("program")),
                       [&](const QString& folder) { opened << folder; });
  // Two notifications with different folders, so that an action has to be matched to its own one.
  notifier.Notify({"First", 2, 0, {}, false, "ok", "/music/first"});
  notifier.Notify({"Second", 1, 0, {}, false, "ok", "/music/second"});
  // Both must have reached the server before it can answer the second with an action.
  ASSERT_TRUE(
      test::WaitWithEvents([&] { return server.notes.size() == 2; }, std::chrono::seconds(10)));
  const test::FakeNotifications::Note& note = server.notes.front();
  EXPECT_EQ(note.app, "Quillmere");
  EXPECT_EQ(note.summary, "Ripping completed");
  EXPECT_EQ(note.body, "First\n2 tracks ripped\nok");
  // The notification protocol uses one flat list of pairs: the key that comes back when the action
  // is chosen, then the label shown.
  EXPECT_EQ(note.actions, (QStringList{"open-folder", "Open folder"}));
  EXPECT_EQ(note.hints.value("desktop-entry").toString(), "org.quillmere.Quillmere");

  // The second notification's action opens the second folder; an unknown action nothing.
  server.InvokeAction(2, QStringLiteral("something-else"));
  // Sent after the unknown action, and signals keep their order, so once this one has opened its
  // folder the unknown one has already been handled.
  server.InvokeAction(2, QStringLiteral("open-folder"));
  ASSERT_TRUE(test::WaitWithEvents([&] { return !opened.isEmpty(); }, std::chrono::seconds(10)));
  // Comparing the whole list also shows that the first folder was not opened.
  EXPECT_EQ(opened, QStringList{"/music/second"});
}

}  // namespace
}  // namespace qm::desktop
