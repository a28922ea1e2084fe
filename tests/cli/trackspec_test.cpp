// Track lists as quillmere-rip's -t takes them.
#include "trackspec.h"

#include <gtest/gtest.h>

namespace qm::cli {
namespace {

// A table of track-list texts drives one parameterized test. Each row goes through ParseTrackSpec,
// and the optional it returns, the set inside it and the flag it sets through a pointer are
// compared with the row. A refused text is checked only for giving no value, so the numbers and
// the flag in those rows are placeholders.
struct SpecCase {
  const char* name;
  const char* text;
  bool valid;
  std::set<int> numbers;
  bool all;
};

void PrintTo(const SpecCase& c, std::ostream* os) {
  *os << c.name;
}

class TrackSpecs : public ::testing::TestWithParam<SpecCase> {};

TEST_P(TrackSpecs, GiveTheirNumbersOrNothing) {
  const SpecCase& c = GetParam();
  bool all = false;
  const std::optional<std::set<int>> numbers = ParseTrackSpec(QString::fromUtf8(c.text), &all);
  ASSERT_EQ(numbers.has_value(), c.valid);
  // The refused rows end here, because dereferencing the empty optional below would be undefined.
  if (!c.valid) return;
  EXPECT_EQ(*numbers, c.numbers);
  EXPECT_EQ(all, c.all);
}

// "all" gives an empty set and the flag, not a list of numbers; "2,2,1-2" gives {1, 2}.
INSTANTIATE_TEST_SUITE_P(
    Specs, TrackSpecs,
    ::testing::Values(SpecCase{"all", "all", true, {}, true},
                      SpecCase{"one", "3", true, {3}, false},
                      SpecCase{"list_and_range", "1,3-5", true, {1, 3, 4, 5}, false},
                      SpecCase{"repeats_once", "2,2,1-2", true, {1, 2}, false},
                      SpecCase{"empty", "", false, {}, false},
                      SpecCase{"hidden_track", "0", true, {0}, false},
                      SpecCase{"hidden_track_and_range", "0-2", true, {0, 1, 2}, false},
                      SpecCase{"below_zero", "-1", false, {}, false},
                      SpecCase{"backwards_range", "5-3", false, {}, false},
                      SpecCase{"word", "first", false, {}, false},
                      SpecCase{"dangling_comma", "1,", false, {}, false},
                      SpecCase{"beyond_a_disc", "100", false, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::cli
