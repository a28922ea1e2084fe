// The real window comes back where it was when it closed, and centred when that place is gone.
#include <QGuiApplication>
#include <QScreen>

#include "windowfixture.h"
#include "windowplace.h"

namespace qm::test {
namespace {

using WindowPlace = WindowTest;

TEST_F(WindowPlace, TheWindowOpensWhereItLastClosed) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint centred = screen.center() - QPoint(700 / 2, 603 / 2);
  struct Case {
    const char* name;
    QPoint movedTo;  // where the user leaves the window before closing it
    QPoint opensAt;  // where the next window opens
  };
  for (const Case& c : {
           Case{"where it was left", screen.topLeft() + QPoint(23, 17),
                screen.topLeft() + QPoint(23, 17)},
           Case{"off every screen: centred", screen.bottomRight() + QPoint(500, 500), centred},
       }) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    window->ShowCentred();
    window->move(c.movedTo);
    CloseWindow();
    EXPECT_EQ(desktop::ReadWindowPlace(), QRect(c.movedTo, QSize(700, 603)));
    OpenWindow();
    window->ShowCentred();
    EXPECT_EQ(window->pos(), c.opensAt);
    EXPECT_EQ(window->size(), QSize(700, 603));
    CloseWindow();
  }
}

}  // namespace
}  // namespace qm::test
