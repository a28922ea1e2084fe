/*
 * Checks which text goes into each WMA tag box for a track. A box still holding its placeholder
 * takes the disc's value, or becomes empty when the disc has none, while other text is kept as
 * typed. The table runs these rules for track 2 of a small disc, and the last test ties the
 * placeholders to the default settings.
 */
#include "wmatags.h"

#include <gtest/gtest.h>

#include "cdtextmetadata.h"
#include "storedsettings.h"

namespace qm::tagging {
namespace {

using metadata::Source;

// Track 2 has a title but no artist, so its artist comes from the disc's entry, key 0.
metadata::DiscMetadata Disc(bool withText) {
  metadata::DiscMetadata disc =
      withText ? metadata::FromCdText({true, true}, {{0, "Album"}, {2, "Second"}},
                                      {{0, QString::fromUtf8("Bänd")}})
               : metadata::FromCdText({true, true}, {}, {});
  if (withText) disc.year = {"2001", Source::User};
  return disc;
}

struct WmaCase {
  const char* name;
  int box;
  // Null stands for a box left at its placeholder; "" is a box that was emptied, which must stay
  // empty even though the disc has a value.
  const char* typed;
  bool withText;
  const char* expected;
};

void PrintTo(const WmaCase& c, std::ostream* os) {
  *os << c.name;
}

class WmaTagTextTest : public ::testing::TestWithParam<WmaCase> {};

TEST_P(WmaTagTextTest, PlaceholdersTakeTheDiscsValues) {
  const WmaCase& c = GetParam();
  const QString typed = c.typed ? QString::fromUtf8(c.typed) : WmaTagPlaceholder(c.box);
  EXPECT_EQ(WmaTagText(c.box, typed, Disc(c.withText), 2), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, WmaTagTextTest,
    ::testing::Values(WmaCase{"TitlePlaceholder", 0, nullptr, true, "Second"},
                      WmaCase{"ArtistPlaceholder", 1, nullptr, true, "Bänd"},
                      WmaCase{"AlbumPlaceholder", 2, nullptr, true, "Album"},
                      WmaCase{"YearPlaceholder", 7, nullptr, true, "2001"},
                      WmaCase{"GenreUnknown", 6, nullptr, true, ""},
                      WmaCase{"DescriptionHasNoDiscValue", 3, nullptr, true, ""},
                      WmaCase{"TitleWithoutCdText", 0, nullptr, false, ""},
                      WmaCase{"ArtistWithoutCdText", 1, nullptr, false, ""},
                      WmaCase{"TypedTitleKept", 0, "My title", true, "My title"},
                      WmaCase{"TypedCopyrightKept", 5, "(c) me", false, "(c) me"},
                      WmaCase{"PlaceholderOfAnotherBoxIsTyped", 0, "Artist", true, "Artist"},
                      WmaCase{"EmptyBoxStaysEmpty", 2, "", true, ""}),
    [](const ::testing::TestParamInfo<WmaCase>& info) { return std::string(info.param.name); });

// The placeholders are the texts a first run puts in the boxes.
TEST(WmaTagText, PlaceholdersAreTheFirstRunTexts) {
  const settings::StoredSettings firstRun;
  for (int box = 0; box < 8; ++box)
    EXPECT_EQ(WmaTagPlaceholder(box), firstRun.wmaTags[size_t(box)]) << box;
  // The boxes are numbered 0 to 7, so 8 is the first position past the end.
  EXPECT_TRUE(WmaTagPlaceholder(8).isEmpty());
}

}  // namespace
}  // namespace qm::tagging
