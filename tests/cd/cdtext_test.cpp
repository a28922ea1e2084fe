/*
 * Checks ParseCdText and CdTextExtent on CD text blocks built by hand: runs of "TAGn=value"
 * entries, each closed by a NUL, with an empty entry at the end. A successful parse gives titles
 * and performers keyed by track number, where 0 is the disc itself and supplies Album() and
 * Artist(). A failed one gives an error number and description and no entries at all. CdTextExtent
 * finds the size of a block, which then bounds the walk in ParseCdText. The helpers build a block,
 * parse it at its full size, or copy it to a heap buffer without spare bytes.
 */
#include "cdtext.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qm::cd {
namespace {

// Entries joined by NULs, with the block's final empty entry.
std::string Block(const std::vector<std::string>& entries) {
  // The NUL is appended as a char, since a "\0" literal would add nothing. Block({"A=1"}) is five
  // bytes: three characters, the entry's NUL and the final one. Block({}) is a single NUL.
  std::string block;
  for (const std::string& entry : entries) block += entry + '\0';
  return block + '\0';
}

CdTextResult Parse(const std::string& block, int32_t trackCount) {
  // size() counts the NULs inside the block, where strlen would stop at the first entry.
  return ParseCdText(block.data(), block.size(), trackCount);
}

// A copy on the heap of exactly the given bytes, so a read past them is a sanitizer error.
std::unique_ptr<char[]> Exact(const std::string& bytes) {
  // The data of a std::string has a NUL after its last byte, which would hide a read one past the
  // end; this buffer has none.
  auto copy = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return copy;
}

TEST(ParseCdTextTest, ReadsDiscTitleAndPerformerAndSkipsOtherTags) {
  const auto r = Parse(Block({"TITLE0=Album", "PERFORMER0=Artist", "TITLE1=First", "GENRE=Rock",
                              "PERFORMER2=Second artist"}),
                       12);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QStringLiteral("Album"));
  EXPECT_EQ(r.Artist(), QStringLiteral("Artist"));
  EXPECT_EQ(r.titles.at(1), QStringLiteral("First"));
  EXPECT_EQ(r.performers.at(2), QStringLiteral("Second artist"));
  // The sizes show that GENRE left nothing behind: titles hold 0 and 1, performers 0 and 2.
  EXPECT_EQ(r.titles.size(), 2u);
  EXPECT_EQ(r.performers.size(), 2u);
}

TEST(ParseCdTextTest, TagsIgnoreCase) {
  const auto r = Parse(Block({"title0=x", "PerFormer0=y"}), 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QStringLiteral("x"));
  EXPECT_EQ(r.Artist(), QStringLiteral("y"));
}

// A value may itself contain "=", and an empty value is accepted, not treated as an error.
TEST(ParseCdTextTest, OnlyTheFirstEqualsSignSeparates) {
  const auto r = Parse(Block({"TITLE0=A=B", "PERFORMER0="}), 3);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QStringLiteral("A=B"));
  EXPECT_TRUE(r.Artist().isEmpty());
}

TEST(ParseCdTextTest, LaterEntryReplacesEarlierAndMissingDiscEntriesStayEmpty) {
  const auto r = Parse(Block({"TITLE0=Old", "TITLE3=t", "TITLE0=New"}), 3);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QStringLiteral("New"));
  EXPECT_TRUE(r.Artist().isEmpty());
}

// A track count of 0 still admits number 0, the disc's own entry.
TEST(ParseCdTextTest, ValuesAreUtf8) {
  const auto r = Parse(Block({"TITLE0=Caf\xc3\xa9 \xe2\x99\xab"}), 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QString::fromUtf8("Caf\xc3\xa9 \xe2\x99\xab"));
}

TEST(ParseCdTextTest, WalkEndsAtTheEmptyEntry) {
  // Both entries after the empty one would show if they were read: TITLE0=B would replace the
  // album, and TITLE99 would fail with a track count of 1.
  const std::string block = Block({"TITLE0=A"}) + "TITLE0=B" + '\0' + "TITLE99=x" + '\0';
  const auto r = Parse(block, 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QStringLiteral("A"));
}

TEST(ParseCdTextTest, EmptyAndNullBlocksGiveNothing) {
  EXPECT_TRUE(Parse(Block({}), 5).ok);
  EXPECT_TRUE(Parse(Block({}), 5).titles.empty());
  // A null block counts as empty whatever size comes with it.
  const auto r = ParseCdText(nullptr, 100, 5);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.titles.empty() && r.performers.empty());
}

// One wrong entry, the track count it is parsed with, and the error expected for it.
struct FailureCase {
  const char* entry;
  int32_t trackCount;
  int32_t number;
  const char* description;
};

// GoogleTest finds this by argument lookup and names the failing case with it instead of dumping
// the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.entry << " of " << c.trackCount;
}

class ParseCdTextFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ParseCdTextFailureTest, StopsAndReportsTheEntry) {
  const FailureCase& c = GetParam();
  // A good entry before the wrong one must not survive the failure.
  const auto r = Parse(Block({"TITLE0=Album", c.entry, "PERFORMER0=Artist"}), c.trackCount);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorNumber, c.number);
  EXPECT_EQ(r.errorDescription, QString::fromLatin1(c.description));
  EXPECT_TRUE(r.titles.empty());
  EXPECT_TRUE(r.performers.empty());
}

// Numbers run from 0 to the track count, so 13 of 12 is just outside, and with a count of -1 even
// 0 is. A number too long for an integer is out of range (9), not malformed (13). An entry that
// starts with a known tag but has no "=" gives 5.
INSTANTIATE_TEST_SUITE_P(
    WrongEntries, ParseCdTextFailureTest,
    ::testing::Values(
        FailureCase{"TITLE15=x", 12, 9, "Subscript out of range"},
        FailureCase{"PERFORMER13=x", 12, 9, "Subscript out of range"},
        FailureCase{"TITLE-1=x", 12, 9, "Subscript out of range"},
        FailureCase{"TITLE99999999999999999999=x", 12, 9, "Subscript out of range"},
        FailureCase{"TITLE0=x", -1, 9, "Subscript out of range"},
        FailureCase{"TITLE=x", 12, 13, "Type mismatch"},
        FailureCase{"PERFORMER=x", 12, 13, "Type mismatch"},
        FailureCase{"TITLEx=1", 12, 13, "Type mismatch"},
        FailureCase{"TITLE 1=x", 12, 13, "Type mismatch"},
        FailureCase{"TITLE1.0=x", 12, 13, "Type mismatch"},
        FailureCase{"TITLE-=x", 12, 13, "Type mismatch"},
        // The tag is the first five characters, so a longer word is a tag with a bad number.
        FailureCase{"TITLES=x", 12, 13, "Type mismatch"},
        FailureCase{"TITLE0", 12, 5, "Invalid procedure call or argument"},
        FailureCase{"performer2 no sign", 12, 5, "Invalid procedure call or argument"}));

// The track count itself is included. A plus sign and leading zeros are allowed, so "007" is
// stored under 7.
TEST(ParseCdTextTest, TrackNumbersUpToTheTrackCountAreAccepted) {
  const auto r = Parse(Block({"TITLE12=last", "PERFORMER+3=p", "TITLE007=seven"}), 12);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.titles.at(12), QStringLiteral("last"));
  EXPECT_EQ(r.titles.at(7), QStringLiteral("seven"));
  EXPECT_EQ(r.performers.at(3), QStringLiteral("p"));
}

// An entry must begin with the full tag; shorter or prefixed words are passed over without an
// error, and the walk goes on to TITLE0.
TEST(ParseCdTextTest, ShortTagLikeEntriesAreSkipped) {
  const auto r = Parse(Block({"TITL=1", "PERFORM0=x", "XTITLE0=y", "TITLE0=z"}), 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QStringLiteral("z"));
  EXPECT_TRUE(r.Artist().isEmpty());
}

// The last entry has no NUL, so its value must end at the given size: "Art" and nothing beyond.
TEST(ParseCdTextTest, BlockWithoutFinalEmptyEntryStopsAtItsSize) {
  const std::string bytes = std::string("TITLE0=Album") + '\0' + "PERFORMER0=Art";
  const auto copy = Exact(bytes);
  const auto r = ParseCdText(copy.get(), bytes.size(), 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album(), QStringLiteral("Album"));
  EXPECT_EQ(r.Artist(), QStringLiteral("Art"));
}

TEST(ParseCdTextTest, OverlongEntryIsReadOnlyWithinTheBlock) {
  const std::string bytes = "TITLE0=" + std::string(100000, 'v');
  const auto copy = Exact(bytes);
  const auto r = ParseCdText(copy.get(), bytes.size(), 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Album().size(), 100000);
  // A cut inside the number leaves an entry without "=".
  const auto cut = ParseCdText(copy.get(), 6, 0);
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.errorNumber, 5);
}

TEST(CdTextExtentTest, EndsAfterTheEmptyEntry) {
  const std::string block = Block({"A=1", "BB"}) + "junk";
  // "A=1" with its NUL takes 4 bytes, "BB" with its NUL 3, and the empty entry 1, which makes 8;
  // the junk is not counted.
  EXPECT_EQ(CdTextExtent(block.data(), block.size()), 8u);
  EXPECT_EQ(CdTextExtent("\0x", 2), 1u);
  EXPECT_EQ(CdTextExtent(nullptr), 0u);
}

// With no empty entry inside the limit the extent is the limit itself, even when it falls in the
// middle of an entry, as 3 does.
TEST(CdTextExtentTest, StopsAtTheLimitWithoutAnEnd) {
  const std::string bytes = std::string("TITLE0=x") + '\0' + "PERF";
  const auto copy = Exact(bytes);
  EXPECT_EQ(CdTextExtent(copy.get(), bytes.size()), bytes.size());
  EXPECT_EQ(CdTextExtent(copy.get(), 3), 3u);
}

TEST(CdTextExtentTest, ExtentGivesTheWholeBlockToTheWalk) {
  const std::string block = Block({"TITLE0=Album", "GENRE=x", "PERFORMER0=Artist"});
  // No limit is passed here, so the extent depends on the block's final empty entry.
  const auto r = ParseCdText(block.data(), CdTextExtent(block.data()), 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Artist(), QStringLiteral("Artist"));
}

}  // namespace
}  // namespace qm::cd
