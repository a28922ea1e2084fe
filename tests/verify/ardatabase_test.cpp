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
  auto copy = std::make_unique<uint8_t[]>(bytes.size() + (bytes.isEmpty() ? 1 : 0));
  std::memcpy(copy.get(), bytes.constData(), bytes.size());
  return qm::verify::ParseArDatabase(copy.get(), bytes.size());
}

TEST(ArParse, ReadsEveryEntryOfSeveralPressings) {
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
  const qsizetype entry = file.size() / 2;
  for (qsizetype cut = 0; cut < file.size(); ++cut) {
    if (cut == entry) continue;  // a whole first entry is a valid file
    const auto parsed = Parse(file.left(cut));
    EXPECT_FALSE(parsed.ok) << "cut at " << cut;
    EXPECT_FALSE(parsed.error.isEmpty()) << "cut at " << cut;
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
  other.id2 ^= 1;
  const auto parsed =
      Parse(DbEntry(Ids(), {{1, 1, 1}, {1, 1, 1}}) + DbEntry(other, {{1, 1, 1}, {1, 1, 1}}));
  ASSERT_TRUE(parsed.ok);
  QString error;
  EXPECT_FALSE(qm::verify::EntriesMatchDisc(parsed.entries, Ids(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(qm::verify::EntriesMatchDisc({parsed.entries[0]}, Ids(), &error));
}

struct MatchCase {
  const char* name;
  std::vector<std::vector<qm::test::DbTrack>> entries;
  int track;
  ArStatus status;
  int confidence;
  int version;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.name;
}

class ArMatchTable : public ::testing::TestWithParam<MatchCase> {};

constexpr uint32_t kV1 = 0xA1A1A1A1, kV2 = 0xB2B2B2B2;

TEST_P(ArMatchTable, TrackResult) {
  const MatchCase& c = GetParam();
  QByteArray file;
  for (const auto& tracks : c.entries) file += DbEntry(Ids(), tracks);
  const auto parsed = Parse(file);
  ASSERT_TRUE(parsed.ok);
  ChecksumValues values;
  values.arV1 = kV1;
  values.arV2 = kV2;
  const auto result = qm::verify::MatchTrack(parsed.entries, c.track, values);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.confidence, c.confidence);
  EXPECT_EQ(result.version, c.version);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ArMatchTable,
    ::testing::Values(
        MatchCase{"v1_match", {{{5, 0, 0}, {12, kV1, 0}}}, 2, ArStatus::Accurate, 12, 1},
        MatchCase{"v2_only",
                  {{{7, kV2, 0}, {3, 9, 0}}, {{2, 1, 0}, {3, 4, 0}}},
                  1,
                  ArStatus::Accurate,
                  7,
                  2},
        MatchCase{"v1_and_v2_entries_add_up",
                  {{{4, kV1, 0}}, {{6, kV2, 0}}, {{9, 1, 0}}},
                  1,
                  ArStatus::Accurate,
                  10,
                  2},
        MatchCase{
            "mismatch_reports_best", {{{4, 1, 0}}, {{20, 2, 0}}}, 1, ArStatus::NotAccurate, 20, 0},
        MatchCase{"zero_confidence_is_no_entry",
                  {{{0, kV1, 0}, {5, 3, 0}}},
                  1,
                  ArStatus::NotInDatabase,
                  0,
                  0},
        MatchCase{"track_beyond_the_entries", {{{5, kV1, 0}}}, 2, ArStatus::NotInDatabase, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArWords, ShortTextsForTheTrackList) {
  qm::verify::ArTrackResult r;
  r.status = ArStatus::Accurate;
  r.confidence = 12;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("✓ 12"));
  r.status = ArStatus::NotAccurate;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("✗"));
  r.status = ArStatus::NotInDatabase;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("not in database"));
  r.status = ArStatus::NotVerified;
  EXPECT_EQ(qm::verify::ArStatusShort(r), QStringLiteral("not verified"));
}

}  // namespace
