// Checksums of generated tracks, fed in pieces as a read loop hands them over, against a plain
// reference written here from the scheme's definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "arreference.h"
#include "discfixture.h"
#include "trackchecksums.h"

namespace {

using qm::test::FixtureDisc;
using qm::verify::ChecksumValues;
using qm::verify::TrackChecksums;

ChecksumValues Stream(const std::vector<uint8_t>& pcm, bool first, bool last, size_t piece) {
  TrackChecksums sums(pcm.size() / 4, first, last);
  for (size_t at = 0; at < pcm.size(); at += piece)
    sums.Add(pcm.data() + at, std::min(piece, pcm.size() - at));
  return sums.Values();
}

struct Case {
  const char* name;
  std::vector<double> seconds;  // the disc's tracks
  size_t track;                 // 0-based track checked
  size_t piece;                 // bytes per Add call
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ChecksumTable : public ::testing::TestWithParam<Case> {};

TEST_P(ChecksumTable, StreamedSumsEqualTheReference) {
  const Case& c = GetParam();
  const FixtureDisc disc = qm::test::AudioDisc(c.seconds);
  const std::vector<uint8_t> pcm = qm::test::ExpectedTrackPcm(disc, c.track);
  const bool first = c.track == 0, last = c.track + 1 == c.seconds.size();
  const qm::test::ReferenceSums want = qm::test::ComputeReference(pcm, first, last);
  const ChecksumValues got = Stream(pcm, first, last, c.piece);
  EXPECT_EQ(got.samples, pcm.size() / 4);
  EXPECT_EQ(got.crc32, want.crc);
  EXPECT_EQ(got.arV1, want.v1);
  EXPECT_EQ(got.arV2, want.v2);
  EXPECT_EQ(got.frame450, want.frame450);
  EXPECT_EQ(got.peak, want.peak);
  // Sector 450 at every shift of the search, when the track reaches past the last of them.
  constexpr int kMax = qm::verify::kMaxPressingOffset;
  if (pcm.size() / 4 < 450 * 588 + 588 + kMax) {
    EXPECT_TRUE(got.frame450ByOffset.empty());
    return;
  }
  ASSERT_EQ(got.frame450ByOffset.size(), size_t(2 * kMax + 1));
  EXPECT_EQ(got.frame450ByOffset[kMax], want.frame450);
  for (int offset = -kMax; offset <= kMax; ++offset)
    ASSERT_EQ(got.frame450ByOffset[size_t(offset + kMax)],
              qm::test::ReferenceFrame450At(pcm, offset))
        << offset;
}

INSTANTIATE_TEST_SUITE_P(Tracks, ChecksumTable,
                         ::testing::Values(Case{"first_of_three", {7, 2, 3}, 0, 20000},
                                           Case{"middle_of_three", {2, 7, 3}, 1, 2352},
                                           Case{"last_of_three", {2, 3, 7}, 2, 4093},
                                           Case{"only_track_first_and_last", {8}, 0, 65536},
                                           Case{"odd_pieces_split_samples", {1, 2}, 0, 3},
                                           Case{"shorter_than_sector_450", {2, 1}, 1, 1000},
                                           // Past sector 450, short of its last shifts.
                                           Case{"short_of_the_search", {6.05}, 0, 4096},
                                           Case{"last_shorter_than_the_skip", {2, 0.02}, 1, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// The skipped positions really are left out: changing a sample there changes the CRC32 but
// neither AccurateRip sum, and the first summed position does change them.
TEST(ChecksumSkip, EdgesOfFirstAndLastTrackDoNotCount) {
  const FixtureDisc disc = qm::test::AudioDisc({1});
  std::vector<uint8_t> pcm = qm::test::ExpectedTrackPcm(disc, 0);
  const size_t n = pcm.size() / 4;
  const ChecksumValues base = Stream(pcm, true, true, 4096);
  struct Edge {
    const char* name;
    size_t sample;  // 0-based
    bool counted;
  } edges[] = {{"first", 0, false},
               {"before_2940th", 2938, false},
               {"2940th", 2939, true},
               {"last_counted", n - 2941, true},
               {"first_of_tail", n - 2940, false},
               {"very_last", n - 1, false}};
  for (const Edge& e : edges) {
    std::vector<uint8_t> changed = pcm;
    changed[e.sample * 4] ^= 0x55;
    const ChecksumValues got = Stream(changed, true, true, 4096);
    EXPECT_NE(got.crc32, base.crc32) << e.name;
    EXPECT_EQ(got.arV1 != base.arV1, e.counted) << e.name;
    EXPECT_EQ(got.arV2 != base.arV2, e.counted) << e.name;
  }
}

TEST(Crc32, KnownCheckValueOfTheDigits) {
  // The polynomial's published check value for "123456789".
  const char digits[] = "123456789";
  EXPECT_EQ(qm::verify::Crc32(digits, 9), 0xCBF43926u);
  EXPECT_EQ(qm::verify::Crc32(digits + 4, 5, qm::verify::Crc32(digits, 4)), 0xCBF43926u);
}

}  // namespace
