// The movie host with the shipped skin: it loads cleanly, shows what the program writes, and
// its buttons raise the program's commands.
#include "moviehost.h"

#include <QQuickItem>
#include <QSignalSpy>

#include "appfixture.h"

namespace qm::test {
namespace {

// A Qt message handler is a plain function without a context pointer, so what it collects has to
// live in globals.
std::vector<QString> g_qmlWarnings;
QtMessageHandler g_previousHandler = nullptr;

void CatchQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Any message above debug level that mentions a .qml file counts as a warning of the skin. Every
  // message, counted or not, is still passed on to the earlier handler.
  if (type != QtDebugMsg && text.contains(QStringLiteral(".qml"))) g_qmlWarnings.push_back(text);
  if (g_previousHandler) g_previousHandler(type, context, text);
}

// Loads the skin afresh for each test and fails the test if QML complained at any time between
// SetUp and TearDown.
class Movie : public ::testing::Test {
 protected:
  void SetUp() override {
    g_qmlWarnings.clear();
    // Installed before the load, so that warnings raised while the document is being created are
    // caught too.
    g_previousHandler = qInstallMessageHandler(CatchQmlWarnings);
    host.resize(700, 603);
    QString error;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works on a host
    // without a root item.
    ASSERT_TRUE(host.LoadMovie(0, QStringLiteral(QM_SKIN_DIR "/Main.qml"), &error))
        << error.toStdString();
    host.show();
  }
  void TearDown() override {
    // The handler is put back before the check, so it never outlives the test. The call to front()
    // is evaluated only when the check fails, that is, when the list is not empty.
    qInstallMessageHandler(g_previousHandler);
    EXPECT_TRUE(g_qmlWarnings.empty()) << g_qmlWarnings.front().toStdString();
  }

  QQuickItem* Item(const char* name) {
    auto* item = host.rootObject()->findChild<QQuickItem*>(QLatin1String(name));
    // An ASSERT cannot be used in a function that returns a value, so a missing item is reported
    // and null is returned. Click checks for that null.
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // Presses and releases the left button on the middle of a named item.
  void Click(const char* name) {
    QQuickItem* item = Item(name);
    if (!item) return;
    // Scene coordinates serve as the host's own widget coordinates, so the click takes the same
    // path as a real one, through the host to whatever lies at that point.
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // Qt reports the buttons held after the event: the left one for a press, none for a release.
      const Qt::MouseButtons held =
          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QMouseEvent event(type, at, host.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      // sendEvent delivers at once, so a command raised directly by the click is in the spy when
      // Click returns.
      QApplication::sendEvent(&host, &event);
    }
  }
  QStringList Commands(const QSignalSpy& spy) {
    QStringList commands;
    for (const auto& args : spy) commands << args.at(0).toString();
    return commands;
  }
  // This only writes the seven values. The skin takes them up when ChangeStatus is written
  // afterwards.
  void SetTransport(const char* enabled) {
    for (const char* name : {"PlayEnabled", "PreviousEnabled", "NextEnabled", "BeginEnabled",
                             "EndEnabled", "StopEnabled", "PauseEnabled"})
      host.SetVariable(QStringLiteral("_root.") + QLatin1String(name), QLatin1String(enabled));
  }

  skin::MovieHost host;
};

TEST_F(Movie, LoadsWithoutErrors) {
  EXPECT_EQ(host.status(), QQuickWidget::Ready);
  EXPECT_TRUE(host.errors().isEmpty());
  // MenuHook finds the movie by these words in its object name, so renaming the host would leave
  // the hook without a window.
  EXPECT_TRUE(host.objectName().contains(QStringLiteral("MacromediaFlashPlayer")));
}

TEST_F(Movie, AMissingOrBrokenDocumentFailsWithADescription) {
  TempDir dir;
  QString error;
  // The directory has no such file yet, so this is the missing-document case.
  EXPECT_FALSE(host.LoadMovie(0, QString::fromStdString(dir.File("Main.qml")), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Main.qml")));
  QFile broken(QString::fromStdString(dir.File("Broken.qml")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("import QtQuick\nItem { width: }\n");
  broken.close();
  error.clear();
  g_qmlWarnings.clear();
  EXPECT_FALSE(host.LoadMovie(0, broken.fileName(), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Broken.qml"))) << error.toStdString();
  g_qmlWarnings.clear();  // the broken document's own complaints
  // SetUp loaded this same document with 0, so it is the number 1 that is refused here.
  EXPECT_FALSE(host.LoadMovie(1, QStringLiteral(QM_SKIN_DIR "/Main.qml"), &error));
}

// The skin treats a write as a signal: ChangeStatus is set to "1" again and again, and each write
// must count. Dropping writes of an equal value would leave the transport buttons stale.
TEST_F(Movie, EveryWriteIsStoredAndAnnouncedEvenWhenUnchanged) {
  QSignalSpy spy(&host, &skin::MovieHost::variableSet);
  host.SetVariable(QStringLiteral("_root.ChangeStatus"), QStringLiteral("1"));
  host.SetVariable(QStringLiteral("_root.ChangeStatus"), QStringLiteral("1"));
  ASSERT_EQ(spy.count(), 2);
  // The "_root." prefix is removed before the name is announced, and the value can be read back
  // without it.
  EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("ChangeStatus"));
  EXPECT_EQ(spy.at(1).at(1).toString(), QStringLiteral("1"));
  EXPECT_EQ(host.Variable(QStringLiteral("ChangeStatus")), QStringLiteral("1"));
}

TEST_F(Movie, ShowsTheVersion) {
  host.SetVariable(QStringLiteral("_root.VersionNo"), QStringLiteral("3.1.0.42"));
  EXPECT_EQ(Item("versionText")->property("text").toString(), QStringLiteral("Version 3.1.0.42"));
}

TEST_F(Movie, ACommandRaisedByTheSkinReachesFSCommand) {
  QSignalSpy spy(&host, &skin::MovieHost::FSCommand);
  Click("lockButton");
  EXPECT_EQ(Commands(spy), QStringList{QStringLiteral("IDC_FS_lock")});
  EXPECT_EQ(spy.at(0).at(1).toString(), QString());
}

// The value and its flag work as a pair: lock carries the state and lockFlag applies it, so lock
// must be written first. The button raises the opposite of the state shown: Unlock while locked,
// lock while unlocked. The second lockFlag write is again "1" and must still take effect.
TEST_F(Movie, TheLockStateShowsOnceItsFlagArrives) {
  QSignalSpy spy(&host, &skin::MovieHost::FSCommand);
  host.SetVariable(QStringLiteral("_root.lock"), QStringLiteral("1"));
  EXPECT_EQ(Item("lockText")->property("text").toString(), QStringLiteral("Door unlocked"));
  host.SetVariable(QStringLiteral("_root.lockFlag"), QStringLiteral("1"));
  EXPECT_EQ(Item("lockText")->property("text").toString(), QStringLiteral("Door locked"));
  Click("lockButton");
  host.SetVariable(QStringLiteral("_root.lock"), QStringLiteral("0"));
  host.SetVariable(QStringLiteral("_root.lockFlag"), QStringLiteral("1"));
  EXPECT_EQ(Item("lockText")->property("text").toString(), QStringLiteral("Door unlocked"));
  Click("lockButton");
  EXPECT_EQ(Commands(spy),
            (QStringList{QStringLiteral("IDC_FS_Unlock"), QStringLiteral("IDC_FS_lock")}));
}

TEST_F(Movie, TransportFollowsTheEnabledValuesAtEachChangeStatus) {
  QSignalSpy spy(&host, &skin::MovieHost::FSCommand);
  Click("playButton");
  EXPECT_TRUE(spy.isEmpty());  // greyed until the track list says otherwise

  SetTransport("1");
  Click("playButton");
  EXPECT_TRUE(spy.isEmpty());  // the values count only when ChangeStatus arrives
  host.SetVariable(QStringLiteral("_root.ChangeStatus"), QStringLiteral("1"));
  Click("playButton");
  EXPECT_EQ(Commands(spy), QStringList{QStringLiteral("IDC_FS_Play")});

  // Disabling follows the same two steps. The count stays at 1 because the greyed button raises
  // nothing.
  SetTransport("0");
  host.SetVariable(QStringLiteral("_root.ChangeStatus"), QStringLiteral("1"));
  Click("playButton");
  EXPECT_EQ(spy.count(), 1);
}

// Writes made while asleep are held back, one per variable. PositionText 00:01, PlayState,
// PositionText 00:02 come out as PlayState and then PositionText 00:02, since a rewritten variable
// takes the place of its last write.
TEST_F(Movie, AsleepTheMovieHearsNothingUntilItWakesThenTheLastValuesInOrder) {
  QSignalSpy spy(&host, &skin::MovieHost::variableSet);
  host.SetAsleep(true);
  EXPECT_TRUE(host.property("asleep").toBool());
  host.SetVariable(QStringLiteral("_root.PositionText"), QStringLiteral("00:01"));
  host.SetVariable(QStringLiteral("_root.PlayState"), QStringLiteral("playing"));
  host.SetVariable(QStringLiteral("_root.PositionText"), QStringLiteral("00:02"));
  EXPECT_TRUE(spy.isEmpty());
  // The program still reads back what it wrote.
  EXPECT_EQ(host.Variable(QStringLiteral("PositionText")), QStringLiteral("00:02"));
  // The text still shows its placeholder, so the skin has not seen the held values.
  EXPECT_EQ(Item("timeText")->property("text").toString(), QStringLiteral("--:-- / --:--"));

  host.SetAsleep(false);
  // Fatal, because the next lines index both entries.
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("PlayState"));
  EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("PositionText"));
  EXPECT_EQ(spy.at(1).at(1).toString(), QStringLiteral("00:02"));
  // Only the start is compared, as no total time was written.
  EXPECT_TRUE(Item("timeText")->property("text").toString().startsWith(QStringLiteral("00:02")));
}

TEST_F(Movie, TheSkinShowsThePlayStateItIsToldAndSpaceFollowsIt) {
  QSignalSpy spy(&host, &skin::MovieHost::FSCommand);
  SetTransport("1");
  // The buttons start greyed, so they are enabled first to let Space raise its command.
  host.SetVariable(QStringLiteral("_root.ChangeStatus"), QStringLiteral("1"));
  struct Case {
    const char* state;
    const char* shown;
    bool pauseLit;
    bool discTurns;
    const char* space;  // the command Space raises
  };
  const Case cases[] = {
      {"playing", "Playing", false, true, "IDC_FS_Pause"},
      {"paused", "Paused", true, false, "IDC_FS_Play"},
      {"stopped", "Stopped", false, false, "IDC_FS_Play"},
  };
  // The window has the keyboard, as when it is the active window.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(&host, &focusIn);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Cleared for each row, so the comparison below sees only the command raised by this row's key
    // press.
    spy.clear();
    host.SetVariable(QStringLiteral("_root.PlayState"), QLatin1String(c.state));
    EXPECT_EQ(Item("playStateText")->property("text").toString(), QLatin1String(c.shown));
    EXPECT_EQ(Item("pauseButton")->property("active").toBool(), c.pauseLit);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&host, &press);
    EXPECT_EQ(Commands(spy), QStringList{QLatin1String(c.space)});
  }
}

TEST_F(Movie, TheNavigationLightsThePanelItIsTold) {
  struct Case {
    const char* shown;
    const char* lit;
  };
  const char* tabs[] = {"homeTab", "tracksTab", "driveTab", "formatTab", "folderTab"};
  // The empty name stands for no panel and lights the home tab. It comes last, after another tab
  // has been lit, so it also shows the way back.
  const Case cases[] = {{"tracks", "tracksTab"},
                        {"folder", "folderTab"},
                        {"drive", "driveTab"},
                        {"format", "formatTab"},
                        {"", "homeTab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    host.SetVariable(QStringLiteral("_root.PanelShown"), QLatin1String(c.shown));
    // All five tabs are checked in each row, so the one lit before must have gone out.
    for (const char* tab : tabs)
      EXPECT_EQ(Item(tab)->property("current").toBool(), QLatin1String(tab) == QLatin1String(c.lit))
          << tab;
  }
}

}  // namespace
}  // namespace qm::test
