// The disc CRC summed piece by piece against the definition worked out bit by bit, at offsets and
// for a pressing shifted against the rip.
#include "disccrc.h"

#include <gtest/gtest.h>

#include "ctdbreference.h"

namespace {

using qm::ctdb::DiscCrc;
using qm::ctdb::Layout;
using qm::test::DiscAudio;

// EXPECT is used because ASSERT can't return from a function that has a value; a refused length
// then carries on with a default layout.
Layout LayoutOf(uint64_t samples) {
  QString error;
  const std::optional<Layout> layout = Layout::ForSamples(samples, &error);
  EXPECT_TRUE(layout.has_value()) << error.toStdString();
  return layout.value_or(Layout{});
}

// The last piece is cut to what is left, so a piece larger than the disc feeds it in one call.
DiscCrc Summed(const DiscAudio& audio, size_t piece) {
  DiscCrc crc(LayoutOf(audio.Samples()));
  const std::vector<uint8_t> bytes = audio.Bytes();
  for (size_t at = 0; at < bytes.size(); at += piece)
    crc.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
  return crc;
}

struct SumCase {
  const char* name;
  uint64_t samples;
  size_t piece;  // bytes fed at a time
};

void PrintTo(const SumCase& c, std::ostream* os) {
  *os << c.name;
}

class DiscCrcSums : public ::testing::TestWithParam<SumCase> {};

// Offsets are accepted up to 5879 either way. At 5880 the range would begin at the disc's very
// first sample, and no CRC is given.
TEST_P(DiscCrcSums, MatchTheDefinitionAtEveryTestedOffset) {
  const DiscAudio audio = qm::test::NoiseDisc(GetParam().samples, 7);
  const DiscCrc crc = Summed(audio, GetParam().piece);
  ASSERT_TRUE(crc.Complete());
  for (int offset : {0, 1, -1, 2939, -2939, 5879, -5879})
    EXPECT_EQ(crc.Crc(offset), qm::test::ReferenceDiscCrc(audio, offset)) << offset;
  EXPECT_FALSE(crc.Crc(5880).has_value());
}

// Pieces of 4097 bytes end in the middle of a sample, so state has to carry over between calls.
// The last two cases have no partial row at the end, and the shortest is the least that Layout
// accepts.
INSTANTIATE_TEST_SUITE_P(Pieces, DiscCrcSums,
                         ::testing::Values(SumCase{"sectors", 5880 * 12 + 588 * 3, 2352},
                                           SumCase{"odd_bytes", 5880 * 12 + 588 * 3, 4097},
                                           SumCase{"one_piece", 5880 * 12 + 588 * 3, 1 << 30},
                                           SumCase{"whole_rows", 5880 * 8, 2352},
                                           SumCase{"shortest", 5880 * 4, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

class PressingOffset : public ::testing::TestWithParam<int> {};

// The database's entry comes from a pressing whose sample i + offset is this rip's sample i.
TEST_P(PressingOffset, IsFoundFromTheEntrysCrc) {
  const int offset = GetParam();
  const uint64_t samples = 5880 * 10 + 588 * 7;
  // The margin of 6000 samples on each side is more than the largest offset, 5879, so both cuts
  // stay inside the noise and share their overlap.
  const DiscAudio wide = qm::test::NoiseDisc(samples + 2 * 6000, 11);
  DiscAudio pressing, rip;
  pressing.words.assign(wide.words.begin() + 2 * 6000, wide.words.begin() + 2 * (6000 + samples));
  rip.words.assign(wide.words.begin() + 2 * (6000 + offset),
                   wide.words.begin() + 2 * (6000 + offset + samples));
  const uint32_t entryCrc = qm::test::ReferenceDiscCrc(pressing, 0);
  const DiscCrc crc = Summed(rip, 2352);
  // An unrelated CRC comes first, so the search has to try more than the first entry and report
  // which one matched.
  const std::optional<qm::ctdb::OffsetMatch> match = crc.FindOffset({0x12345678, entryCrc});
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->offset, offset);
  EXPECT_EQ(match->crc, entryCrc);
  EXPECT_EQ(crc.Crc(0) == entryCrc, offset == 0);
}

INSTANTIATE_TEST_SUITE_P(Offsets, PressingOffset,
                         ::testing::Values(0, 1, -1, 6, -667, 1176, -2939, 5879, -5879));

TEST(DiscCrc, IsNotHadBeforeTheWholeDiscOrAfterTooMuch) {
  const DiscAudio audio = qm::test::NoiseDisc(5880 * 5, 3);
  const std::vector<uint8_t> bytes = audio.Bytes();
  DiscCrc crc(LayoutOf(audio.Samples()));
  // One stereo sample short of the whole disc.
  crc.Add(bytes.data(), bytes.size() - 4);
  EXPECT_FALSE(crc.Crc(0).has_value());
  EXPECT_FALSE(crc.FindOffset({0}).has_value());
  // Eight bytes where four were missing: the sum has run past the end and must not count as
  // complete.
  crc.Add(bytes.data(), 8);
  EXPECT_FALSE(crc.Complete());
  EXPECT_FALSE(crc.Crc(0).has_value());
}

TEST(DiscCrc, NoOffsetWhenNoEntryMatches) {
  const DiscAudio audio = qm::test::NoiseDisc(5880 * 6, 5);
  const DiscCrc crc = Summed(audio, 2352);
  EXPECT_FALSE(crc.FindOffset({qm::test::ReferenceDiscCrc(audio, 0) ^ 1}, 100).has_value());
}

TEST(Layout, RefusesDiscsTooShortForTheScheme) {
  QString error;
  EXPECT_FALSE(Layout::ForSamples(5880 * 4 - 1, &error).has_value());
  EXPECT_NE(error.indexOf(QLatin1String("too short")), -1) << error.toStdString();
  // Four rows and one sector: the first and last rows are left out, which leaves two. The last
  // stride takes the partial row too, 588 samples or 1176 words.
  const std::optional<Layout> layout = Layout::ForSamples(5880 * 4 + 588, &error);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->strideCount, 2u);
  EXPECT_EQ(layout->lastStride, 11760u + 1176u);
}

}  // namespace
