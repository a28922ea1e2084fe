// The window's place in the settings store, and where it goes at start-up.
#include "windowplace.h"

#include <gtest/gtest.h>

#include "cregister.h"
#include "discfixture.h"
#include "settingvalues.h"

namespace qm::desktop {
namespace {

// Checks two halves of remembering a window's position: a rectangle's round trip through the
// settings store, and the choice whether a saved rectangle still suits the screens. The fixture
// points XDG_CONFIG_HOME at a temporary directory for the store test and puts the earlier value
// back in its destructor, before its members go. The placing test needs no fixture, because
// screens and size limits are passed in as plain values.
class WindowPlaceStore : public ::testing::Test {
 protected:
  WindowPlaceStore() : m_old(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_dir.path()));
  }
  ~WindowPlaceStore() override { qputenv("XDG_CONFIG_HOME", m_old); }

  test::TempDir m_dir;
  QByteArray m_old;
};

TEST_F(WindowPlaceStore, KeepsWhatWasSavedAndRefusesWhatIsNoNumber) {
  EXPECT_FALSE(ReadWindowPlace());
  ASSERT_TRUE(SaveWindowPlace(QRect(-40, 25, 700, 803)));
  EXPECT_EQ(ReadWindowPlace(), QRect(-40, 25, 700, 803));
  // Overwrites one stored value directly. A single text that is no number must refuse the whole
  // rectangle.
  settings::CRegister().REGSaveSetting(reg::HKEY_LOCAL_MACHINE,
                                       settings::kSettingsKey + QStringLiteral("\\Window"),
                                       QStringLiteral("Top"), QStringLiteral("high"));
  EXPECT_FALSE(ReadWindowPlace());
}

TEST(WindowPlacing, GoesBackWhereItWasWhenThatIsStillOnAScreen) {
  const QSize fixed(700, 603);
  // The screens meet at x = 1920, so a saved left of 2000 is on the second and on none once that
  // is gone.
  const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  struct Case {
    const char* name;
    QRect saved;
    QSize minimum, maximum;
    QList<QRect> screens;
    std::optional<QRect> placed;
  };
  // A left of -600 with width 700 leaves 100 pixels showing and is kept; a top of -300 is refused
  // although 303 rows would show. Sizes are clamped, 900x900 to 700x603, but 0x0 is refused
  // instead of being raised to the minimum.
  for (const Case& c : {
           Case{"on the first screen",
                {100, 50, 700, 603},
                fixed,
                fixed,
                two,
                QRect(100, 50, 700, 603)},
           Case{"on the second screen",
                {2000, 300, 700, 603},
                fixed,
                fixed,
                two,
                QRect(2000, 300, 700, 603)},
           Case{"the second screen is gone",
                {2000, 300, 700, 603},
                fixed,
                fixed,
                {QRect(0, 0, 1920, 1080)},
                std::nullopt},
           Case{"partly off the left edge, still grabbable",
                {-600, 40, 700, 603},
                fixed,
                fixed,
                two,
                QRect(-600, 40, 700, 603)},
           Case{"its top above every screen",
                {100, -300, 700, 603},
                fixed,
                fixed,
                two,
                std::nullopt},
           Case{"a fixed window keeps its size",
                {100, 50, 900, 900},
                fixed,
                fixed,
                two,
                QRect(100, 50, 700, 603)},
           Case{"a taller window keeps its height, within its limits",
                {100, 50, 700, 2000},
                QSize(700, 603),
                QSize(700, 1400),
                two,
                QRect(100, 50, 700, 1400)},
           Case{"nothing sensible saved", {100, 50, 0, 0}, fixed, fixed, two, std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceOnScreens(c.saved, c.minimum, c.maximum, c.screens), c.placed);
  }
}

}  // namespace
}  // namespace qm::desktop
