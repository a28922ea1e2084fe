// Checksums of generated tracks, fed in pieces as a read loop hands them over, against a plain
// reference written here from the scheme's definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "discfixture.h"
#include "trackchecksums.h"

namespace {

using qm::test::FixtureDisc;
using qm::verify::ChecksumValues;
using qm::verify::TrackChecksums;

struct Reference {
  uint32_t crc = 0, v1 = 0, v2 = 0, frame450 = 0;
  uint16_t peak = 0;
};

// Bit by bit, reflected polynomial 0xEDB88320, initial and final value all ones.
uint32_t ReferenceCrc(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

// Each stereo sample (left in the low half) times its 1-based position in the track; v1 keeps
// the low 32 bits of the sum of products, v2 adds the high halves of the products. The first
// track leaves out positions below 2940, the last track its last 2940 positions.
Reference ReferenceSums(const std::vector<uint8_t>& pcm, bool first, bool last) {
  Reference r;
  r.crc = ReferenceCrc(pcm);
  const uint64_t n = pcm.size() / 4;
  const uint64_t lo = first ? 2940 : 1;
  const uint64_t hi = last ? (n >= 2940 ? n - 2940 : 0) : n;
  for (uint64_t i = 0; i < n; ++i) {
    const uint8_t* p = &pcm[i * 4];
    const uint32_t left = p[0] | p[1] << 8, right = p[2] | p[3] << 8;
    const uint32_t sample = left | right << 16;
    r.peak = std::max<uint16_t>(r.peak, std::abs(int16_t(left)));
    r.peak = std::max<uint16_t>(r.peak, std::abs(int16_t(right)));
    const uint64_t pos = i + 1;
    if (pos >= lo && pos <= hi) {
      const uint64_t product = uint64_t{sample} * pos;
      r.v1 += uint32_t(product);
      r.v2 += uint32_t(product) + uint32_t(product >> 32);
    }
    if (i >= 450 * 588 && i < 451 * 588 && n >= 451 * 588)
      r.frame450 += sample * uint32_t(i - 450 * 588 + 1);
  }
  return r;
}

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
  const Reference want = ReferenceSums(pcm, first, last);
  const ChecksumValues got = Stream(pcm, first, last, c.piece);
  EXPECT_EQ(got.samples, pcm.size() / 4);
  EXPECT_EQ(got.crc32, want.crc);
  EXPECT_EQ(got.arV1, want.v1);
  EXPECT_EQ(got.arV2, want.v2);
  EXPECT_EQ(got.frame450, want.frame450);
  EXPECT_EQ(got.peak, want.peak);
}

INSTANTIATE_TEST_SUITE_P(Tracks, ChecksumTable,
                         ::testing::Values(Case{"first_of_three", {7, 2, 3}, 0, 20000},
                                           Case{"middle_of_three", {2, 7, 3}, 1, 2352},
                                           Case{"last_of_three", {2, 3, 7}, 2, 4093},
                                           Case{"only_track_first_and_last", {8}, 0, 65536},
                                           Case{"odd_pieces_split_samples", {1, 2}, 0, 3},
                                           Case{"shorter_than_sector_450", {2, 1}, 1, 1000},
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
