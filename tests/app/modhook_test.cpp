// The context-menu hook on the movie host, with plain widgets standing in for the window.
#include "modhook.h"

#include <QContextMenuEvent>

#include "appfixture.h"

namespace qm::test {
namespace {

// Builds three overlapping siblings, created from bottom to top, since a new child widget is
// stacked above the earlier ones. Only the middle one has a name that the search accepts.
class Hook : public ::testing::Test {
 protected:
  Hook() {
    below = new QWidget(&main);
    below->setObjectName(QStringLiteral("frMain"));
    movie = new QWidget(&main);
    movie->setObjectName(QStringLiteral("ShockwaveMacromediaFlashPlayerActiveXHost"));
    above = new QWidget(&main);
    above->setObjectName(QStringLiteral("frCDInfo"));
    main.resize(200, 100);
    for (QWidget* w : {below, movie, above}) w->resize(100, 50);
  }
  // Members are destroyed in reverse order, so main and its children go before hook. Stopping here
  // releases the movie while it still exists. Some tests have already called Stop, so a second
  // call must do no harm.
  ~Hook() override { hook.Stop(&main); }

  MenuHook hook;
  QWidget main;
  // These three belong to main through Qt's parent ownership and are not deleted here.
  QWidget* below;
  QWidget* movie;
  QWidget* above;
};

TEST_F(Hook, SearchMatchesTheLowerCasedNameAnywhereAmongDirectChildren) {
  EXPECT_EQ(FindMovieWindow(&main), movie);
  // A match inside a panel is not a direct child and is not found.
  QWidget other;
  auto* panel = new QWidget(&other);
  auto* nested = new QWidget(panel);
  nested->setObjectName(QStringLiteral("macromediaflashplayer"));
  EXPECT_EQ(FindMovieWindow(&other), nullptr);
  // A name with only part of the words does not match.
  movie->setObjectName(QStringLiteral("MacromediaFlash"));
  // With its name reduced to "MacromediaFlash" the movie no longer matches, and neither sibling
  // does.
  EXPECT_EQ(FindMovieWindow(&main), nullptr);
}

TEST_F(Hook, SearchFollowsTheStackingOrderFromTheTop) {
  below->setObjectName(QStringLiteral("MACROMEDIAFLASHPLAYER_bottom"));
  EXPECT_EQ(FindMovieWindow(&main), movie);
  // Both names match now, so only the stacking decides. Raising a widget moves it to the end of
  // its parent's child list, which puts below on top.
  below->raise();
  EXPECT_EQ(FindMovieWindow(&main), below);
}

TEST_F(Hook, RightPressAndMenuKeyReachTheMovieAsNothing) {
  EventWatch watch(movie);
  hook.Start(&main);
  EXPECT_EQ(hook.HookedWindow(), movie);

  // A context menu can be asked for in three ways: the right press, the Menu key and Qt's separate
  // context menu event. Each is sent on its own, because blocking one would not stop the others.
  SendMouse(movie, QEvent::MouseButtonPress, Qt::RightButton);
  SendKey(movie, QEvent::KeyPress, Qt::Key_Menu);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), movie->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(movie, &menu);
  EXPECT_EQ(watch.Count(QEvent::MouseButtonPress), 0);
  EXPECT_EQ(watch.Count(QEvent::KeyPress), 0);
  EXPECT_EQ(watch.Count(QEvent::ContextMenu), 0);

  // Everything else passes unchanged.
  SendMouse(movie, QEvent::MouseButtonRelease, Qt::RightButton);
  // The counts go on from zero: two releases (right and left), one left press, the Menu key's
  // release, and the presses of Space and A. Filtering therefore depends on both the event type
  // and the button or key.
  SendMouse(movie, QEvent::MouseButtonPress, Qt::LeftButton);
  SendMouse(movie, QEvent::MouseButtonRelease, Qt::LeftButton);
  SendKey(movie, QEvent::KeyRelease, Qt::Key_Menu);
  SendKey(movie, QEvent::KeyPress, Qt::Key_Space);
  SendKey(movie, QEvent::KeyPress, Qt::Key_A);
  EXPECT_EQ(watch.Count(QEvent::MouseButtonRelease), 2);
  EXPECT_EQ(watch.Count(QEvent::MouseButtonPress), 1);
  EXPECT_EQ(watch.Count(QEvent::KeyRelease), 1);
  EXPECT_EQ(watch.Count(QEvent::KeyPress), 2);
}

TEST_F(Hook, OnlyTheMovieIsHooked) {
  EventWatch watch(above);
  hook.Start(&main);
  SendMouse(above, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(watch.Count(QEvent::MouseButtonPress), 1);
}

TEST_F(Hook, StopHookPutsTheMovieBack) {
  EventWatch watch(movie);
  hook.Start(&main);
  // The same two events that the hook swallows must arrive once it is stopped.
  hook.Stop(&main);
  EXPECT_EQ(hook.PreviousWndProc(), movie);  // kept after removal
  SendMouse(movie, QEvent::MouseButtonPress, Qt::RightButton);
  SendKey(movie, QEvent::KeyPress, Qt::Key_Menu);
  EXPECT_EQ(watch.Count(QEvent::MouseButtonPress), 1);
  EXPECT_EQ(watch.Count(QEvent::KeyPress), 1);
}

TEST_F(Hook, WithoutAMovieNothingIsHookedAndStartupGoesOn) {
  // Renaming the movie leaves no child that matches. Start must then leave the hooked window null,
  // and Stop must accept that state.
  movie->setObjectName(QStringLiteral("frFileFormat"));
  EventWatch watch(movie);
  hook.Start(&main);
  EXPECT_EQ(hook.HookedWindow(), nullptr);
  hook.Stop(&main);
  SendMouse(movie, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(watch.Count(QEvent::MouseButtonPress), 1);
}

}  // namespace
}  // namespace qm::test
