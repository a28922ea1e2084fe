// The rip's parity re-aligned to a pressing at another offset, against the pressing's parity by
// long division, the pressing's offset found from the start of its parity, and a repair of a
// damaged rip of another pressing.
#include "parityshift.h"

#include <gtest/gtest.h>

#include "ctdbreference.h"

namespace {

using namespace qm::ctdb;
using qm::test::DiscAudio;

constexpr uint64_t kSamples = 5880 * 9 + 588 * 3;
constexpr int kMargin = 6000;

struct Pressings {
  DiscAudio pressing, rip;  // rip sample i is the pressing's sample i + offset
};

Pressings Shifted(int offset) {
  const DiscAudio wide = qm::test::NoiseDisc(kSamples + 2 * kMargin, 13);
  Pressings p;
  p.pressing.words.assign(wide.words.begin() + 2 * kMargin,
                          wide.words.begin() + 2 * (kMargin + kSamples));
  p.rip.words.assign(wide.words.begin() + 2 * (kMargin + offset),
                     wide.words.begin() + 2 * (kMargin + offset + kSamples));
  return p;
}

struct Sums {
  explicit Sums(const DiscAudio& audio)
      : layout(Layout::ForSamples(audio.Samples(), nullptr).value()), crc(layout), parity(layout) {
    const std::vector<uint8_t> bytes = audio.Bytes();
    crc.Add(bytes.data(), bytes.size());
    parity.Add(bytes.data(), bytes.size());
  }
  Layout layout;
  DiscCrc crc;
  ParityEncoder parity;
};

QByteArray Head(const std::vector<uint16_t>& parity) {
  QByteArray head;
  for (int i = 0; i < kParityWords; ++i)
    head += char(parity[i] & 0xff), head += char(parity[i] >> 8);
  return head;
}

class ParityShift : public ::testing::TestWithParam<int> {};

TEST_P(ParityShift, IsThePressingsParity) {
  const Pressings p = Shifted(GetParam());
  const Sums rip(p.rip);
  const std::vector<uint16_t> pressingParity = qm::test::ReferenceParity(p.pressing);
  EXPECT_EQ(ShiftedParity(rip.parity, rip.crc, GetParam()), pressingParity);
  EXPECT_EQ(FindParityOffset(rip.parity, rip.crc, Head(pressingParity)), GetParam());
}

TEST_P(ParityShift, RepairsADamagedRipOfThePressing) {
  const Pressings p = Shifted(GetParam());
  DiscAudio damaged = p.rip;
  // Damage in the rip's lead-in row too, which the pressing's parity covers when it is later.
  for (uint64_t w = 2 * 5000; w < 2 * 5100; ++w) damaged.words[w] ^= 0x1234;
  for (uint64_t w = 2 * 30000; w < 2 * 31000; ++w) damaged.words[w] ^= 0x0f0f;
  // A whole row: every column, the one at the start of the parity too, has a damaged word.
  for (uint64_t w = 2 * 15000; w < 2 * (15000 + 5880); ++w) damaged.words[w] ^= 0x7001;
  const Sums sums(damaged);
  EXPECT_EQ(FindParityOffset(sums.parity, sums.crc, Head(qm::test::ReferenceParity(p.pressing))),
            GetParam());
  RepairPlan plan = PlanRepair(sums.layout, ShiftedParity(sums.parity, sums.crc, GetParam()),
                               qm::test::ReferenceParity(p.pressing));
  ASSERT_TRUE(plan.repairable);
  ShiftFixes(GetParam(), &plan);
  std::vector<uint8_t> bytes = damaged.Bytes();
  plan.Apply(0, bytes.data(), bytes.size());
  // Every word the pressing's parity covers is the rip's own again.
  const std::vector<uint8_t> good = p.rip.Bytes();
  const uint64_t from = 4 * uint64_t(5880 - GetParam()),
                 to = 4 * uint64_t(kSamples - 5880 - 588 * 3 - GetParam());
  EXPECT_TRUE(std::equal(bytes.begin() + from, bytes.begin() + to, good.begin() + from));
  // And so its CRC at the pressing's offset is the pressing's.
  DiscCrc repaired(sums.layout);
  repaired.Add(bytes.data(), bytes.size());
  EXPECT_EQ(repaired.Crc(GetParam()), qm::test::ReferenceDiscCrc(p.pressing, 0));
}

INSTANTIATE_TEST_SUITE_P(Offsets, ParityShift,
                         ::testing::Values(0, 1, -1, 667, -1176, 2939, -2939, 5879, -5879));

TEST(ParityShift, AHeadOfAnotherDiscGivesNoOffset) {
  const Pressings p = Shifted(0);
  const Sums rip(p.rip);
  std::vector<uint16_t> head = qm::test::ReferenceParity(p.pressing);
  head[3] ^= 1;  // one word off: still this disc, its column 0 damaged
  EXPECT_EQ(FindParityOffset(rip.parity, rip.crc, Head(head)), 0);
  const DiscAudio other = qm::test::NoiseDisc(kSamples, 99);
  EXPECT_FALSE(
      FindParityOffset(rip.parity, rip.crc, Head(qm::test::ReferenceParity(other))).has_value());
  EXPECT_FALSE(FindParityOffset(rip.parity, rip.crc, QByteArray(4, 'x')).has_value());
}

}  // namespace
