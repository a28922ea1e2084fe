// The verdict on a disc from the entries of an answer and the rip's sums: accurate at offset 0
// and at another pressing's offset, repairable or not from the parity, not in the database, and
// not verified.
#include <gtest/gtest.h>

#include "ctdbreference.h"
#include "ctdbverify.h"

namespace {

using namespace qm::ctdb;
using qm::lookup::CtdbAnswer;
using qm::lookup::CtdbEntry;
using qm::lookup::CtdbLookupStatus;
using qm::test::DiscAudio;

// 96432 samples: sixteen times the entries' stride of 5880 and four sectors over, so the disc does
// not end on a whole stride.
constexpr uint64_t kSamples = 5880 * 16 + 588 * 4;  // 164 sectors

// The tracks start at sectors 0, 50 and 100, so the samples must come to more than 100 sectors.
// The division drops a part sector at the end; kSamples gives a lead-out of 164.
qm::lookup::DiscToc TocOf(uint64_t samples) {
  qm::lookup::DiscToc toc;
  toc.tracks = {{1, 0, false}, {2, 50, false}, {3, 100, false}};
  toc.leadOutLba = int(samples / 588);
  return toc;
}

// Without a parity URL, the default, there is nothing to fetch for the entry. The length reaches
// the entry only through its TOC, so other samples make it an entry of another disc.
CtdbEntry Entry(uint32_t crc, int confidence, const QString& parityUrl = {},
                uint64_t samples = kSamples) {
  CtdbEntry e;
  e.crc = crc;
  e.confidence = confidence;
  e.npar = 8;
  e.stride = 5880;
  e.parityUrl = parityUrl;
  e.toc = TocOf(samples);
  return e;
}

CtdbAnswer Found(const QVector<CtdbEntry>& entries) {
  CtdbAnswer answer;
  answer.status = CtdbLookupStatus::Found;
  answer.entries = entries;
  return answer;
}

// The rip's sums, fed as the reader would.
struct Rip {
  // Members are built in the order they are declared below, and the layout has to stay first
  // because the CRC and the parity are made from it. The call to value() needs a length that has a
  // layout.
  explicit Rip(const DiscAudio& audio)
      : layout(Layout::ForSamples(audio.Samples(), nullptr).value()), crc(layout), parity(layout) {
    const std::vector<uint8_t> bytes = audio.Bytes();
    // 2352 bytes are one sector, 588 samples of 4 bytes. The min keeps the last piece inside the
    // buffer when the audio does not end on a whole sector.
    for (size_t at = 0; at < bytes.size(); at += 2352) {
      crc.Add(bytes.data() + at, std::min<size_t>(2352, bytes.size() - at));
      parity.Add(bytes.data() + at, std::min<size_t>(2352, bytes.size() - at));
    }
  }
  Layout layout;
  DiscCrc crc;
  ParityEncoder parity;
};

QByteArray ParityOf(const DiscAudio& audio) {
  return Rip(audio).parity.Bytes();
}

class Verify : public ::testing::Test {
 protected:
  // Sums the rip afresh and answers each parity request with m_parity, whichever entry is asked
  // for. A test sets m_parity before the call; left empty, it acts as a server without the parity
  // and gives a reason. m_fetches adds up over the calls of one test and starts at 0 in the next,
  // as each test gets a new fixture.
  CtdbVerdict Run(const CtdbAnswer& answer, const DiscAudio& rip) {
    Rip sums(rip);
    return VerifyDisc(answer, sums.crc, sums.parity, [&](const CtdbEntry&, QString* reason) {
      ++m_fetches;
      if (m_parity.isEmpty()) *reason = QStringLiteral("the parity is not on the server");
      return m_parity;
    });
  }
  const DiscAudio m_good = qm::test::NoiseDisc(kSamples, 4);
  // Computed from m_good, so it must stay declared after it.
  const uint32_t m_goodCrc = qm::test::ReferenceDiscCrc(m_good, 0);
  QByteArray m_parity;
  int m_fetches = 0;
};

// The confidences 3 and 2 add up to 5. The entry with 9 differs in one bit of its CRC and adds
// nothing, though it still counts among the 3 entries. A match needs no parity, hence no fetch.
TEST_F(Verify, AnEntryWithTheRipsCrcMakesItAccurateWithTheConfidenceOfAllThatAgree) {
  const CtdbVerdict v =
      Run(Found({Entry(m_goodCrc ^ 1, 9), Entry(m_goodCrc, 3), Entry(m_goodCrc, 2)}), m_good);
  EXPECT_EQ(v.status, CtdbStatus::Accurate);
  EXPECT_EQ(v.confidence, 5);
  EXPECT_EQ(v.entries, 3);
  EXPECT_EQ(v.offset, 0);
  EXPECT_EQ(v.Text(), QStringLiteral("CTDB: accurately ripped (confidence 5)"));
  EXPECT_EQ(v.StatusName(), QStringLiteral("accurate"));
  EXPECT_EQ(m_fetches, 0);
}

TEST_F(Verify, AnEntryWithAnotherParitySizeStillConfirmsByItsCrcButCannotRepair) {
  CtdbEntry wide = Entry(m_goodCrc, 8, QStringLiteral("/p/16"));
  wide.npar = 16;
  EXPECT_EQ(Run(Found({wide}), m_good).Text(),
            QStringLiteral("CTDB: accurately ripped (confidence 8)"));
  DiscAudio damaged = m_good;
  // One flipped bit is enough to lose the CRC match. The parity and a URL are at hand, but with an
  // npar of 16 the entry's parity is not even fetched.
  damaged.words[2 * 30000] ^= 1;
  m_parity = ParityOf(m_good);
  EXPECT_EQ(Run(Found({wide}), damaged).status, CtdbStatus::Unrepairable);
  EXPECT_EQ(m_fetches, 0);
}

TEST_F(Verify, APressingAtAnotherOffsetMatches) {
  const DiscAudio wide = qm::test::NoiseDisc(kSamples + 200, 8);
  DiscAudio pressing, rip;
  // Two words make a sample, so word 200 is sample 100 of the wider noise. The rip is cut 48
  // samples further on: its sample 0 is the pressing's sample 48, which the verdict reports as
  // offset 48. The 200 spare samples keep both cuts inside the noise.
  pressing.words.assign(wide.words.begin() + 200, wide.words.begin() + 200 + 2 * kSamples);
  rip.words.assign(wide.words.begin() + 200 + 2 * 48,
                   wide.words.begin() + 200 + 2 * (kSamples + 48));
  const CtdbVerdict v = Run(Found({Entry(qm::test::ReferenceDiscCrc(pressing, 0), 7)}), rip);
  EXPECT_EQ(v.status, CtdbStatus::Accurate);
  EXPECT_EQ(v.offset, 48);
  EXPECT_EQ(v.confidence, 7);
}

TEST_F(Verify, DamageWithinTheParityIsRepairable) {
  DiscAudio damaged = m_good;
  // Both words of samples 30000 to 30009 change: 20 words, reported as 10 samples.
  for (uint64_t w = 2 * 30000; w < 2 * 30010; ++w) damaged.words[w] ^= 0x4001;
  m_parity = ParityOf(m_good);
  const CtdbVerdict v = Run(Found({Entry(m_goodCrc, 4, QStringLiteral("/parity/1"))}), damaged);
  EXPECT_EQ(v.status, CtdbStatus::Repairable);
  EXPECT_EQ(v.differingSamples, 10u);
  EXPECT_EQ(v.Text(), QStringLiteral("CTDB: differs in 10 samples, can be repaired"));
  EXPECT_EQ(m_fetches, 1);
}

TEST_F(Verify, ADamagedRipOfAnotherPressingIsRepairable) {
  const DiscAudio wide = qm::test::NoiseDisc(kSamples + 200, 8);
  DiscAudio pressing, rip;
  pressing.words.assign(wide.words.begin() + 200, wide.words.begin() + 200 + 2 * kSamples);
  // This rip starts 30 samples before the pressing, so its sample 30 is the pressing's sample 0
  // and the offset is negative.
  rip.words.assign(wide.words.begin() + 200 - 2 * 30,
                   wide.words.begin() + 200 + 2 * (kSamples - 30));
  for (uint64_t w = 2 * 40000; w < 2 * 40007; ++w) rip.words[w] ^= 0x0440;
  m_parity = ParityOf(pressing);
  CtdbEntry entry = Entry(qm::test::ReferenceDiscCrc(pressing, 0), 2, QStringLiteral("/p/2"));
  entry.parityHead = m_parity.left(16);
  const CtdbVerdict v = Run(Found({entry}), rip);
  EXPECT_EQ(v.Text(), QStringLiteral("CTDB: differs in 7 samples, can be repaired"));
  EXPECT_EQ(v.offset, -30);
  // Seven samples of two words make 14 fixes. They are placed by the rip's own words: the first is
  // 80000, where the damage was done, not moved by the 30 samples between the pressings.
  ASSERT_EQ(v.plan.fixes.size(), 14u);
  EXPECT_EQ(v.plan.fixes.front().word, 2u * 40000);
}

TEST_F(Verify, DamageBeyondTheParityCannotBeRepaired) {
  DiscAudio damaged = m_good;
  // 30000 samples in a row, nearly a third of the disc, are more than the parity can correct. The
  // plan must then hold no fixes at all, not a part of them.
  for (uint64_t w = 2 * 20000; w < 2 * 50000; ++w) damaged.words[w] ^= 0x0101;
  m_parity = ParityOf(m_good);
  const CtdbVerdict v = Run(Found({Entry(m_goodCrc, 4, QStringLiteral("/parity/1"))}), damaged);
  EXPECT_EQ(v.status, CtdbStatus::Unrepairable);
  EXPECT_EQ(v.Text(), QStringLiteral("CTDB: differs, cannot be repaired"));
  EXPECT_TRUE(v.plan.fixes.empty());
}

TEST_F(Verify, WithoutParityADifferingRipCannotBeRepaired) {
  DiscAudio damaged = m_good;
  damaged.words[2 * 30000] ^= 1;
  EXPECT_EQ(Run(Found({Entry(m_goodCrc, 4)}), damaged).status, CtdbStatus::Unrepairable);
  EXPECT_EQ(m_fetches, 0);
  // With a URL the fetch is tried, but m_parity is still empty, so the reason given by the fetch
  // has to come through to the verdict.
  const CtdbVerdict failed = Run(Found({Entry(m_goodCrc, 4, QStringLiteral("/p"))}), damaged);
  EXPECT_EQ(failed.status, CtdbStatus::Unrepairable);
  EXPECT_EQ(failed.reason, QStringLiteral("the parity is not on the server"));
}

struct AnswerCase {
  const char* name;
  CtdbLookupStatus status;
  bool otherLength;  // the only entry is of a disc of another length
  const char* text;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class VerifyAnswer : public Verify, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(VerifyAnswer, GivesItsStatus) {
  CtdbAnswer answer;
  answer.status = GetParam().status;
  // Set in every case, but only the failed lookup shows it in its text.
  answer.reason = QStringLiteral("no answer within 5 s");
  // The entry has the rip's own CRC but is one sector longer, 165 against 164, so its length alone
  // must keep it from matching.
  if (GetParam().otherLength) answer.entries = {Entry(m_goodCrc, 3, {}, kSamples + 588)};
  EXPECT_EQ(Run(answer, m_good).Text(), QLatin1String(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Answers, VerifyAnswer,
                         ::testing::Values(AnswerCase{"not_found", CtdbLookupStatus::NotFound,
                                                      false, "CTDB: not in database"},
                                           AnswerCase{"other_length", CtdbLookupStatus::Found, true,
                                                      "CTDB: not in database"},
                                           AnswerCase{"failed", CtdbLookupStatus::Failed, false,
                                                      "CTDB: not verified: no answer within 5 s"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Verify, ARipNotReadWholeIsNotVerified) {
  Rip sums(m_good);
  // The new DiscCrc has been fed nothing, while the parity has seen the whole disc. The entry
  // carries the right CRC, so the missing audio is all that keeps the rip from being verified.
  const CtdbVerdict v = VerifyDisc(Found({Entry(m_goodCrc, 1)}), DiscCrc(sums.layout), sums.parity,
                                   [](const CtdbEntry&, QString*) { return QByteArray(); });
  EXPECT_EQ(v.status, CtdbStatus::NotVerified);
  EXPECT_EQ(v.Text(), QStringLiteral("CTDB: not verified: the disc's audio was not read whole"));
}

}  // namespace
