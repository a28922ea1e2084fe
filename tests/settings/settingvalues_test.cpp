/*
 * Checks how stored text becomes an index or a flag, and how flags and tag names are written. Each
 * table row runs as its own test through ToIndex or ToFlag, where an empty optional means that the
 * text is refused. A refusal must come with an error text, and a success must leave that text
 * empty. The last test feeds FlagText's output back into ToFlag, so writer and reader cannot drift
 * apart.
 */
#include "settingvalues.h"

#include <gtest/gtest.h>

namespace qm::settings {
namespace {

struct IndexCase {
  const char* text;
  std::optional<int16_t> expected;
};

class IndexConversion : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexConversion, ConvertsOrExplains) {
  QString error;
  const std::optional<int16_t> index = ToIndex("File Format", GetParam().text, &error);
  EXPECT_EQ(index, GetParam().expected) << GetParam().text;
  if (GetParam().expected) {
    EXPECT_TRUE(error.isEmpty());
  } else {
    // The message has to name the setting and repeat the refused text, so that a user can find the
    // bad entry.
    EXPECT_TRUE(error.contains("\"File Format\"")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().text))) << error.toStdString();
  }
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. Rounding comes
// before the range check, so 32767.5 becomes 32768 and no longer fits 16 bits. Text after the
// number, as in "4x", refuses the whole value.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexConversion,
    ::testing::Values(IndexCase{"0", 0}, IndexCase{"4", 4}, IndexCase{" 7 ", 7},
                      IndexCase{"-1", -1}, IndexCase{"+3", 3}, IndexCase{"2.5", 2},
                      IndexCase{"3.5", 4}, IndexCase{"-0.5", 0}, IndexCase{"1e1", 10},
                      IndexCase{"32767", 32767}, IndexCase{"-32768", -32768},
                      IndexCase{"32767.5", std::nullopt}, IndexCase{"32768", std::nullopt},
                      IndexCase{"-32769", std::nullopt}, IndexCase{"1e300", std::nullopt},
                      IndexCase{"", std::nullopt}, IndexCase{"abc", std::nullopt},
                      IndexCase{"True", std::nullopt}, IndexCase{"1,5", std::nullopt},
                      IndexCase{"4x", std::nullopt}, IndexCase{"inf", std::nullopt},
                      IndexCase{"nan", std::nullopt}));

struct FlagCase {
  const char* text;
  std::optional<bool> expected;
};

class FlagConversion : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagConversion, ConvertsOrExplains) {
  QString error;
  // Comparing optionals keeps a refused text apart from one that reads as false.
  EXPECT_EQ(ToFlag("OGG CBR Check", GetParam().text, &error), GetParam().expected)
      << GetParam().text;
  EXPECT_EQ(error.isEmpty(), GetParam().expected.has_value()) << error.toStdString();
}

// A number is true unless it is zero, and it is not rounded first: 0.25 is true although it would
// round to 0.
INSTANTIATE_TEST_SUITE_P(Cases, FlagConversion,
                         ::testing::Values(FlagCase{"True", true}, FlagCase{"False", false},
                                           FlagCase{"true", true}, FlagCase{"FALSE", false},
                                           FlagCase{"1", true}, FlagCase{"0", false},
                                           FlagCase{"-1", true}, FlagCase{"0.0", false},
                                           FlagCase{"0.25", true}, FlagCase{"", std::nullopt},
                                           FlagCase{"yes", std::nullopt},
                                           FlagCase{"Truth", std::nullopt}));

TEST(SettingValues, FlagsAndTagNamesAreWrittenAsTheLoaderReadsThem) {
  EXPECT_EQ(FlagText(true), "True");
  EXPECT_EQ(FlagText(false), "False");
  // A null error pointer is allowed when the caller does not want the text.
  EXPECT_EQ(ToFlag("x", FlagText(true), nullptr), true);
  EXPECT_EQ(ToFlag("x", FlagText(false), nullptr), false);
  EXPECT_EQ(WmaTagValue(0), "WMA Tag#0");
  EXPECT_EQ(WmaTagValue(7), "WMA Tag#7");
}

}  // namespace
}  // namespace qm::settings
