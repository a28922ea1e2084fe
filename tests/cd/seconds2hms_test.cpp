/*
 * Checks two conversions with tables of cases: a number of seconds to a clock text, and a number
 * of audio bytes to whole seconds. Each table feeds a parameterized test, and the PrintTo
 * overloads make a failure show the input. The last test chains both functions, so that the
 * rounding is seen in the text.
 */
#include "seconds2hms.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qm::cd {
namespace {

struct HmsCase {
  int32_t seconds;
  const char* text;
};

// GoogleTest finds this overload by the argument's type; without it a failure would dump the raw
// bytes of the struct, a pointer among them.
void PrintTo(const HmsCase& c, std::ostream* os) {
  *os << c.seconds;
}

class Seconds2HMSTest : public ::testing::TestWithParam<HmsCase> {};

TEST_P(Seconds2HMSTest, Formats) {
  EXPECT_EQ(Seconds2HMS(GetParam().seconds), QString::fromLatin1(GetParam().text));
}

// The hours appear from 3600 s on. For 123 * 3600 + 61 the hours keep 23 of 123, and the remaining
// 61 s give 01:01.
INSTANTIATE_TEST_SUITE_P(Durations, Seconds2HMSTest,
                         ::testing::Values(HmsCase{0, "00:00"}, HmsCase{5, "00:05"},
                                           HmsCase{52, "00:52"}, HmsCase{65, "01:05"},
                                           HmsCase{600, "10:00"}, HmsCase{3599, "59:59"},
                                           HmsCase{3600, "01:00:00"}, HmsCase{3725, "01:02:05"},
                                           HmsCase{86399, "23:59:59"},
                                           // Only the last two digits of the hours are shown.
                                           HmsCase{100 * 3600, "00:00:00"},
                                           HmsCase{123 * 3600 + 61, "23:01:01"}));

struct LengthCase {
  int64_t bytes;
  int32_t seconds;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.bytes;
}

class TrackLengthSecondsTest : public ::testing::TestWithParam<LengthCase> {};

// A second is 176400 bytes, so 37132200 bytes are 210.5 s and go down to 210, while 37308600 bytes
// are 211.5 s and go up to 212.
TEST_P(TrackLengthSecondsTest, RoundsHalfToEven) {
  EXPECT_EQ(TrackLengthSeconds(GetParam().bytes), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TrackLengthSecondsTest,
    ::testing::Values(LengthCase{0, 0}, LengthCase{9172800, 52}, LengthCase{176400LL * 3725, 3725},
                      // Exact halves go to the even neighbour.
                      LengthCase{37132200, 210},  // 210.5 s
                      LengthCase{37308600, 212},  // 211.5 s
                      LengthCase{88200, 0},       // 0.5 s
                      LengthCase{264600, 2},      // 1.5 s
                      // Just either side of a half.
                      LengthCase{176400 * 10 + 88199, 10}, LengthCase{176400 * 10 + 88201, 11},
                      // Whole sectors of 2352 bytes: 112 sectors are 1.49 s, 113 are 1.51 s.
                      LengthCase{112 * 2352, 1}, LengthCase{113 * 2352, 2}));

TEST(Seconds2HMSTest, DurationOfRoundedLengths) {
  EXPECT_EQ(Seconds2HMS(TrackLengthSeconds(37132200)), QStringLiteral("03:30"));
  EXPECT_EQ(Seconds2HMS(TrackLengthSeconds(37308600)), QStringLiteral("03:32"));
}

}  // namespace
}  // namespace qm::cd
