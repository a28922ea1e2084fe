// Where a window of the program opens: whole on the screen, frame included.
#include "screenfit.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(FitOnScreen, KeepsTheWindowAndItsFrameOnTheScreen) {
  struct Case {
    const char* name;
    QRect screen;
    QPoint centre;
    QRect expected;
  };
  const QSize wanted(640, 560);
  // A QRect's centre is rounded down, which gives 641 and not 640: 960 - 639 / 2 = 641, and 540 -
  // 559 / 2 = 261. On the small screen 512 - 319 = 193 still fits, so only the height shrinks. On
  // the second screen 2000 - 319 = 1681 lies left of its edge at 1920, so the window moves right.
  const Case cases[] = {
      {"room enough: centred", QRect(0, 0, 1920, 1080), QPoint(960, 540),
       QRect(641, 261, 640, 560)},
      {"near the right and bottom edges: moved in", QRect(0, 0, 1280, 800), QPoint(1200, 780),
       QRect(1280 - kFrameSides - 640, 800 - kFrameSides - 560, 640, 560)},
      {"near the top left: under the title bar", QRect(0, 0, 1280, 800), QPoint(10, 10),
       QRect(kFrameSides, kFrameTop, 640, 560)},
      {"a small screen: as large as it allows", QRect(0, 0, 1024, 540), QPoint(512, 270),
       QRect(193, kFrameTop, 640, 540 - kFrameTop - kFrameSides)},
      {"a second screen to the right", QRect(1920, 0, 800, 480), QPoint(2000, 100),
       QRect(1920 + kFrameSides, kFrameTop, 640, 480 - kFrameTop - kFrameSides)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect placed = FitOnScreen(wanted, c.centre, c.screen);
    EXPECT_EQ(placed, c.expected);
    // Growing the result by the frame's margins gives the outer rectangle, with kFrameSides used
    // for the bottom as well. It must lie wholly on the screen.
    EXPECT_TRUE(
        c.screen.contains(placed.adjusted(-kFrameSides, -kFrameTop, kFrameSides, kFrameSides)));
  }
}

}  // namespace
}  // namespace qm::test
