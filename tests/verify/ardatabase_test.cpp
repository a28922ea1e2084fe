// Reading the database's disc files, rejecting broken ones, and judging a track against them.
#include "ardatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ardbfile.h"

namespace {

using qm::test::DbEntry;
using qm::verify::ArStatus;
using qm::verify::ChecksumValues;
using qm::verify::DiscIds;

// Both this header and the entries built from it are for two tracks, though some tests below write
// entries with another number of tracks.
DiscIds Ids() {
  DiscIds ids;
  ids.audioTracks = 2;
  ids.id1 = 0x00012345;
  ids.id2 = 0x00abcdef;
  ids.cddb = 0x11022a02;
  return ids;
}

// Parses from a heap copy of exactly the given size, so that AddressSanitizer sees any read
// past the end.
qm::verify::ArParseResult Parse(const QByteArray& bytes) {
  // An empty input still gets one byte of storage, while the size passed on stays 0.
  auto copy = std::make_unique<uint8_t[]>(bytes.size() + (bytes.isEmpty() ? 1 : 0));
  std::memcpy(copy.get(), bytes.constData(), bytes.size());
  return qm::verify::ParseArDatabase(copy.get(), bytes.size());
}

TEST(ArParse, ReadsEveryEntryOfSeveralPressings) {
  // A disc file is simply its entries one after another, one per pressing. With two tracks an
  // entry takes 1 + 3 * 4 + 2 * 9 = 31 bytes, so this file has 93. The all-zero track in the
  // second entry must not end the reading or shift the third entry.
  const QByteArray file = DbEntry(Ids(), {{3, 0x11111111, 0x1}, {4, 0x22222222, 0x2}}) +
                          DbEntry(Ids(), {{9, 0x33333333, 0x3}, {0, 0, 0}}) +
                          DbEntry(Ids(), {{1, 0x55555555, 0x5}, {2, 0x66666666, 0x6}});
  const auto parsed = Parse(file);
  ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
  ASSERT_EQ(parsed.entries.size(), 3u);
  EXPECT_EQ(parsed.entries[1].id1, Ids().id1);
  EXPECT_EQ(parsed.entries[1].id2, Ids().id2);
  EXPECT_EQ(parsed.entries[1].cddb, Ids().cddb);
  EXPECT_EQ(parsed.entries[1].tracks[0].confidence, 9);
  EXPECT_EQ(parsed.entries[2].tracks[1].checksum, 0x66666666u);
  EXPECT_EQ(parsed.entries[2].tracks[1].frame450, 0x6u);
}

TEST(ArParse, EveryTruncationIsRejectedWithAMessage) {
  const QByteArray file =
      DbEntry(Ids(), {{3, 1, 2}, {4, 5, 6}}) + DbEntry(Ids(), {{1, 7, 8}, {1, 9, 10}});
  // Both entries have two tracks and so the same length: 31 of the 62 bytes.
  const qsizetype entry = file.size() / 2;
  for (qsizetype cut = 0; cut < file.size(); ++cut) {
    if (cut == entry) continue;  // a whole first entry is a valid file
    const auto parsed = Parse(file.left(cut));
    EXPECT_FALSE(parsed.ok) << "cut at " << cut;
    EXPECT_FALSE(parsed.error.isEmpty()) << "cut at " << cut;
    // A cut in the second entry also drops the first, which was complete: a damaged file gives no
    // entries rather than some of them.
    EXPECT_TRUE(parsed.entries.empty()) << "cut at " << cut;
  }
  EXPECT_TRUE(Parse(file.left(entry)).ok);
}

TEST(ArParse, MalformedHeadersAreRejected) {
  struct Bad {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"no_tracks", DbEntry(Ids(), {})},
      {"track_count_above_99",
       [] {
         QByteArray b = DbEntry(Ids(), {{1, 1, 1}});
         // Only the count byte is changed, from 1 to 200. The 199 * 9 zero bytes added below make
         // the length fit 200 tracks exactly, 13 + 1800 bytes, so the count itself is the only
         // reason left to reject the file.
         b[0] = char(200);
         return b + QByteArray(199 * 9, '\0');
       }()},
      {"garbage_after_an_entry", DbEntry(Ids(), {{1, 1, 1}}) + QByteArray("<html>")},
  };
  for (const Bad& c : cases) {
    const auto parsed = Parse(c.bytes);
    EXPECT_FALSE(parsed.ok) << c.name;
    EXPECT_FALSE(parsed.error.isEmpty()) << c.name;
  }
}

TEST(ArParse, EntriesOfAnotherDiscAreRefused) {
  DiscIds other = Ids();
  // One changed bit in one id is enough to make it another disc. Parsing still succeeds, because
  // it checks only the layout; comparing the ids is the separate step below.
  other.id2 ^= 1;
  const auto parsed =
      Parse(DbEntry(Ids(), {{1, 1, 1}, {1, 1, 1}}) + DbEntry(other, {{1, 1, 1}, {1, 1, 1}}));
  ASSERT_TRUE(parsed.ok);
  QString error;
  EXPECT_FALSE(qm::verify::EntriesMatchDisc(parsed.entries, Ids(), &error));
  EXPECT_FALSE(error.isEmpty());
  // The first entry alone passes, so the refusal above came from the second one.
  EXPECT_TRUE(qm::verify::EntriesMatchDisc({parsed.entries[0]}, Ids(), &error));
}

// One row of the table: the outer list of entries holds pressings, the inner one their tracks in
// order. The track is counted from 1, and version is 1 or 2 for the kind of checksum that matched,
// 0 when neither did.
struct MatchCase {
  const char* name;
  std::vector<std::vector<qm::test::DbTrack>> entries;
  int track;
  ArStatus status;
  int confidence;
  int version;
  // Kept apart from confidence, which is the larger of the two and not their sum.
  int confidenceV1 = 0, confidenceV2 = 0;
  std::vector<uint32_t> frame450ByOffset = {};  // the rip's sector-450 sums, empty: none
  // The shift in samples at which another pressing matched; 0 when none was needed or found.
  int pressingOffset = 0;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.name;
}

class ArMatchTable : public ::testing::TestWithParam<MatchCase> {};

constexpr uint32_t kV1 = 0xA1A1A1A1, kV2 = 0xB2B2B2B2;

// Builds a disc file from the row, parses it and matches one track, so the row goes through the
// same reading code as a downloaded file. The rip's own sums are fixed to kV1 and kV2; a row
// decides the outcome by where it puts these values among the entries.
TEST_P(ArMatchTable, TrackResult) {
  const MatchCase& c = GetParam();
  QByteArray file;
  for (const auto& tracks : c.entries) file += DbEntry(Ids(), tracks);
  const auto parsed = Parse(file);
  ASSERT_TRUE(parsed.ok);
  ChecksumValues values;
  values.arV1 = kV1;
  values.arV2 = kV2;
  values.frame450ByOffset = c.frame450ByOffset;
  const auto result = qm::verify::MatchTrack(parsed.entries, c.track, values);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.confidence, c.confidence);
  EXPECT_EQ(result.version, c.version);
  EXPECT_EQ(result.confidenceV1, c.confidenceV1);
  EXPECT_EQ(result.confidenceV2, c.confidenceV2);
  EXPECT_EQ(result.pressingOffset, c.pressingOffset);
}

// The rip's sector-450 sums: `sum` at shift `at`, `other` at shift `at2`, 0 elsewhere.
std::vector<uint32_t> Frame450At(int at, uint32_t sum, int at2 = 0, uint32_t other = 0) {
  // One sum for each shift from -kMaxPressingOffset to +kMaxPressingOffset, so shift 0 is in the
  // middle and shift s is at index s + kMaxPressingOffset. The shifts not set hold 0, the same
  // value as an entry without a sector-450 sum, and the last row of the table shows that these
  // zeros must not count as a match.
  std::vector<uint32_t> sums(2 * qm::verify::kMaxPressingOffset + 1, 0);
  sums[size_t(at + qm::verify::kMaxPressingOffset)] = sum;
  // A second shift of 0 means that there is no second sum.
  if (at2 != 0) sums[size_t(at2 + qm::verify::kMaxPressingOffset)] = other;
  return sums;
}

// Direct matches come first, and a tie between v1 and v2 reports version 2. Without a match, the
// best confidence is still reported: 20 out of 4 and 20. The sector-450 sum is then tried at other
// shifts: at -588 the entries with 4 and 9 both fit, giving 9, and the unrelated 20 is ignored.
// When two shifts fit, the smaller distance wins over the higher confidence: 30 with confidence 4
// beats -2939 with 9. An entry with confidence 0 counts as absent, even if its checksum matches.
INSTANTIATE_TEST_SUITE_P(
    Results, ArMatchTable,
    ::testing::Values(
        MatchCase{"v1_match", {{{5, 0, 0}, {12, kV1, 0}}}, 2, ArStatus::Accurate, 12, 1, 12, 0},
        MatchCase{"v2_only",
                  {{{7, kV2, 0}, {3, 9, 0}}, {{2, 1, 0}, {3, 4, 0}}},
                  1,
                  ArStatus::Accurate,
                  7,
                  2,
                  0,
                  7},
        // The same rips counted by a v1 and a v2 entry: the larger count, never their sum.
        MatchCase{"v1_and_v2_entries_take_the_larger",
                  {{{12, kV1, 0}}, {{8, kV2, 0}}, {{9, 1, 0}}},
                  1,
                  ArStatus::Accurate,
                  12,
                  1,
                  12,
                  8},
        MatchCase{"equal_v1_and_v2_say_v2",
                  {{{6, kV1, 0}}, {{6, kV2, 0}}},
                  1,
                  ArStatus::Accurate,
                  6,
                  2,
                  6,
                  6},
        MatchCase{
            "mismatch_reports_best", {{{4, 1, 0}}, {{20, 2, 0}}}, 1, ArStatus::NotAccurate, 20, 0},
        MatchCase{"zero_confidence_is_no_entry",
                  {{{0, kV1, 0}, {5, 3, 0}}},
                  1,
                  ArStatus::NotInDatabase,
                  0,
                  0},
        MatchCase{"track_beyond_the_entries", {{{5, kV1, 0}}}, 2, ArStatus::NotInDatabase, 0, 0},
        MatchCase{"another_pressing_by_sector_450",
                  {{{4, 1, 0x450}}, {{9, 2, 0x450}}, {{20, 3, 0x999}}},
                  1,
                  ArStatus::Accurate,
                  9,
                  0,
                  0,
                  0,
                  Frame450At(-588, 0x450),
                  -588},
        MatchCase{"nearest_pressing_wins",
                  {{{4, 1, 0x450}}, {{9, 2, 0x777}}},
                  1,
                  ArStatus::Accurate,
                  4,
                  0,
                  0,
                  0,
                  Frame450At(30, 0x450, -2939, 0x777),
                  30},
        // Matching as read at shift 0 on sector 450 alone is a damaged track, not a pressing.
        MatchCase{"sector_450_as_read_is_no_pressing",
                  {{{4, 1, 0x450}}},
                  1,
                  ArStatus::NotAccurate,
                  4,
                  0,
                  0,
                  0,
                  Frame450At(0, 0x450)},
        MatchCase{"entries_without_sector_450_find_no_pressing",
                  {{{4, 1, 0}}},
                  1,
                  ArStatus::NotAccurate,
                  4,
                  0,
                  0,
                  0,
                  Frame450At(30, 0x450)}),
    [](const auto& info) { return std::string(info.param.name); });

// One result is changed step by step, so each expectation depends on the fields set before it, and
// their order matters.
TEST(ArWords, ShortTextsForTheTrackList) {
  qm::verify::ArTrackResult r;
  r.status = ArStatus::Accurate;
  r.confidence = 12;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("✓ 12"));
  r.pressingOffset = -588;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("✓ 12 (-588)"));
  EXPECT_EQ(qm::verify::ArStatusText(r),
            QStringLiteral("accurately ripped (confidence 12; pressing offset -588)"));
  // With the offset back at 0 the text no longer mentions a pressing, and the version and the
  // other confidence take its place.
  r.pressingOffset = 0;
  r.version = 1;
  r.confidenceV1 = 12;
  r.confidenceV2 = 8;
  EXPECT_EQ(qm::verify::ArStatusText(r),
            QStringLiteral("accurately ripped (confidence 12, v1; v2 confidence 8)"));
  // The confidences are still set from above, yet the short text leaves them out for a track that
  // does not match.
  r.status = ArStatus::NotAccurate;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("✗"));
  r.status = ArStatus::NotInDatabase;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("not in database"));
  r.status = ArStatus::NotVerified;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("not verified"));
}

}  // namespace
