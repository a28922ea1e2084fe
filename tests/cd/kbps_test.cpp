/*
 * Pins the text FormatKbps builds from a bit rate and a QLocale: digits grouped with the locale's
 * separator, the unit after a space, and no digit for zero.
 */
#include "kbps.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace qm::cd {
namespace {

TEST(FormatKbpsTest, GroupsDigitsAsTheLocaleDoes) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  EXPECT_EQ(FormatKbps(7056, us), QStringLiteral("7,056 Kbps"));
  EXPECT_EQ(FormatKbps(7056, de), QStringLiteral("7.056 Kbps"));
  EXPECT_EQ(FormatKbps(1234567, us), QStringLiteral("1,234,567 Kbps"));
  EXPECT_EQ(FormatKbps(999, us), QStringLiteral("999 Kbps"));
  EXPECT_EQ(FormatKbps(1, de), QStringLiteral("1 Kbps"));
}

TEST(FormatKbpsTest, ZeroShowsOnlyTheUnit) {
  EXPECT_EQ(FormatKbps(0, QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral(" Kbps"));
  EXPECT_EQ(FormatKbps(0, QLocale::c()), QStringLiteral(" Kbps"));
}

TEST(FormatKbpsTest, GroupsEvenWhereTheLocaleOmitsGroupingByDefault) {
  QLocale locale = QLocale::c();
  // With this option QLocale itself prints 7056 without a separator, so the comma expected below
  // shows that FormatKbps sets the option aside.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  EXPECT_EQ(FormatKbps(7056, locale), QStringLiteral("7,056 Kbps"));
}

}  // namespace
}  // namespace qm::cd
