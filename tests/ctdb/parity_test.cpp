// The parity against long division worked out in the test, and repair of damaged samples in one
// and in two tracks, within the parity's power (exact afterwards) and beyond it (nothing done).
#include <gtest/gtest.h>

#include <random>

#include "ctdbreference.h"
#include "discobserver.h"
#include "paritydecoder.h"
#include "parityencoder.h"

namespace {

using qm::ctdb::Layout;
using qm::ctdb::ParityEncoder;
using qm::ctdb::RepairPlan;
using qm::test::DiscAudio;

Layout LayoutOf(uint64_t samples) {
  return Layout::ForSamples(samples, nullptr).value();
}

std::vector<uint16_t> Encoded(const DiscAudio& audio, size_t piece) {
  ParityEncoder encoder(LayoutOf(audio.Samples()));
  const std::vector<uint8_t> bytes = audio.Bytes();
  for (size_t at = 0; at < bytes.size(); at += piece)
    encoder.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
  EXPECT_TRUE(encoder.Complete());
  return encoder.Words();
}

TEST(ParityEncoder, IsTheRemainderOfEachColumn) {
  for (uint64_t samples : {uint64_t(5880 * 6 + 588 * 5), uint64_t(5880 * 4)}) {
    const DiscAudio audio = qm::test::NoiseDisc(samples, uint32_t(samples));
    EXPECT_EQ(Encoded(audio, 4099), qm::test::ReferenceParity(audio)) << samples;
  }
}

TEST(ParityEncoder, BytesAreTheWordsLittleEndian) {
  const DiscAudio audio = qm::test::NoiseDisc(5880 * 5, 2);
  ParityEncoder encoder(LayoutOf(audio.Samples()));
  const std::vector<uint8_t> bytes = audio.Bytes();
  encoder.Add(bytes.data(), bytes.size());
  const QByteArray parity = encoder.Bytes();
  ASSERT_EQ(parity.size(), qm::ctdb::kParityBytes);
  EXPECT_EQ(qm::ctdb::ParityWordsFromBytes(parity), encoder.Words());
  EXPECT_EQ(uint8_t(parity[1]), encoder.Words()[0] >> 8);
  EXPECT_TRUE(qm::ctdb::ParityWordsFromBytes(parity.left(100)).empty());
}

// A disc of three tracks: [0, 40000), [40000, 80000) and [80000, 118776) in samples; the parity
// covers samples 5880 to 111720.
constexpr uint64_t kSamples = 5880 * 20 + 588 * 2;

struct Burst {
  uint64_t start;  // first sample
  uint64_t samples;
};

struct RepairCase {
  const char* name;
  std::vector<Burst> damage;
  bool repairable;
  bool fixes;  // whether the parity sees the damage at all
};

void PrintTo(const RepairCase& c, std::ostream* os) {
  *os << c.name;
}

class Repair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(Repair, CorrectsExactlyOrChangesNothing) {
  const DiscAudio good = qm::test::NoiseDisc(kSamples, 21);
  DiscAudio damaged = good;
  std::mt19937 random(99);
  for (const Burst& b : GetParam().damage)
    for (uint64_t w = 2 * b.start; w < 2 * (b.start + b.samples); ++w)
      damaged.words[w] ^= uint16_t(random() | 1);  // never the same value

  const RepairPlan plan =
      qm::ctdb::PlanRepair(LayoutOf(kSamples), Encoded(damaged, 2352), Encoded(good, 1 << 30));
  ASSERT_EQ(plan.repairable, GetParam().repairable);
  if (!plan.repairable) {
    EXPECT_TRUE(plan.fixes.empty());
    return;
  }
  uint64_t differing = 0;
  for (uint64_t s = 5880; s < 111720; ++s)
    differing += good.words[2 * s] != damaged.words[2 * s] ||
                 good.words[2 * s + 1] != damaged.words[2 * s + 1];
  EXPECT_EQ(plan.DifferingSamples(), differing);
  EXPECT_EQ(!plan.fixes.empty(), GetParam().fixes);
  if (!GetParam().fixes) return;
  // Applied in pieces that cut words in two, as a file's blocks may.
  std::vector<uint8_t> bytes = damaged.Bytes();
  for (size_t at = 0; at < bytes.size(); at += 1001)
    plan.Apply(at, bytes.data() + at, std::min<size_t>(1001, bytes.size() - at));
  EXPECT_TRUE(bytes == good.Bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, Repair,
    ::testing::Values(
        RepairCase{"one_sample_in_one_track", {{20000, 1}}, true, true},
        RepairCase{"forty_sectors_in_one_track", {{42000, 23520}}, true, true},
        RepairCase{"one_row_in_each_of_two_tracks", {{10000, 5880}, {85000, 5880}}, true, true},
        RepairCase{"forty_one_sectors_in_one_track", {{42000, 23520 + 588}}, false, false},
        RepairCase{
            "three_rows_in_each_of_two_tracks", {{10000, 14700}, {82000, 14700}}, false, false},
        RepairCase{"lead_in_only", {{100, 50}}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Repair, RefusesParityOfTheWrongSize) {
  const std::vector<uint16_t> parity(qm::ctdb::kParityBytes / 2);
  EXPECT_FALSE(qm::ctdb::PlanRepair(LayoutOf(kSamples), parity, {}).repairable);
}

}  // namespace

namespace {

// The observer the reader feeds: the same sums as direct summing, the parity taken on its own
// thread in blocks the reader has already reused.
TEST(DiscObserver, SumsWhatTheReaderFeeds) {
  const DiscAudio audio = qm::test::NoiseDisc(5880 * 9 + 588, 31);
  const Layout layout = LayoutOf(audio.Samples());
  qm::ctdb::DiscObserver observer(layout);
  const std::vector<uint8_t> bytes = audio.Bytes();
  std::vector<uint8_t> block;
  for (size_t at = 0; at < bytes.size(); at += 2352 * 3) {
    block.assign(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 2352 * 3));
    observer.Add(block.data(), block.size());
    std::fill(block.begin(), block.end(), 0xee);
  }
  observer.Finish();
  EXPECT_TRUE(observer.Parity().Complete());
  EXPECT_EQ(observer.Parity().Words(), qm::test::ReferenceParity(audio));
  EXPECT_EQ(observer.Crc().Crc(0), qm::test::ReferenceDiscCrc(audio, 0));
}

}  // namespace
