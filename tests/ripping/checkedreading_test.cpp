// The read modes on a scripted source: each opening of a track reads one version of its bytes
// (the disc's, or one with a wrong byte) and reports its issues. What is handed on, how often the
// track is read, from a cold start, and what the report hears; with reads held in memory and with
// reads spilled to a temporary file.
#include "checkedreading.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <deque>

namespace qm::ripping {
namespace {

// At 600 bytes a block, a track is 16 full blocks and one of 400, so a short last block is part of
// every whole read.
constexpr size_t kTrackBytes = 10000;
constexpr size_t kBlockBytes = 600;

// Version 0 is the disc's bytes; version v > 0 has byte 100 * v changed.
std::vector<uint8_t> Version(int v) {
  std::vector<uint8_t> bytes(kTrackBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
  // Flipping all bits always changes the byte. Versions 1 and 2 are wrong in different places, so
  // they disagree with each other too. v must stay below 100 to remain inside the track.
  if (v > 0) bytes[size_t(100 * v)] ^= 0xFF;
  return bytes;
}

uint32_t Crc(const std::vector<uint8_t>& bytes) {
  return uint32_t(crc32_z(0, bytes.data(), bytes.size()));
}

struct ScriptedRead {
  int version = 0;
  std::vector<int> issues;
};

// Plays the script: each Open takes the next entry, and Read hands out its bytes in blocks. One
// opening more than scripted fails with a reason.
class ScriptedSource : public TrackSource {
 public:
  explicit ScriptedSource(std::vector<ScriptedRead> reads) : m_reads(reads.begin(), reads.end()) {}
  bool Open(int32_t, QString* reason) override {
    if (m_reads.empty()) {
      *reason = QStringLiteral("read more often than scripted");
      return false;
    }
    m_now = m_reads.front();
    m_reads.pop_front();
    m_bytes = Version(m_now.version);
    m_at = 0;
    ++opens;
    coldBeforeOpen.push_back(m_cold);
    // ColdStart counts for the next opening only, so each read has to ask for its own.
    m_cold = false;
    return true;
  }
  bool Read(PcmBlock* block, QString*) override {
    // Once the bytes are used up n is 0, and an empty block with a true result marks the end of
    // the track.
    const size_t n = std::min(kBlockBytes, m_bytes.size() - m_at);
    block->assign(m_bytes.begin() + long(m_at), m_bytes.begin() + long(m_at + n));
    m_at += n;
    return true;
  }
  void Close() override {}
  std::vector<int> Issues() const override { return m_now.issues; }
  void ColdStart() override { m_cold = true; }

  int opens = 0;
  std::vector<bool> coldBeforeOpen;

 private:
  std::deque<ScriptedRead> m_reads;
  ScriptedRead m_now;
  std::vector<uint8_t> m_bytes;
  size_t m_at = 0;
  bool m_cold = false;
};

class RecordingReport : public ReadReport {
 public:
  void TrackRead(int number, const TrackReadFacts& f) override {
    told = number;
    facts = f;
  }
  // Runs the feed to its end to gather the whole read, then answers with the fixed verdict. The
  // bytes are kept so the test can see which read was judged.
  bool Confirms(int, const PcmFeed& read) override {
    std::vector<uint8_t> bytes;
    QString reason;
    EXPECT_TRUE(
        read([&](const uint8_t* d, size_t n) { bytes.insert(bytes.end(), d, d + n); }, &reason))
        << reason.toStdString();
    judged.push_back(bytes);
    return confirm;
  }
  bool confirm = false;
  int told = 0;
  TrackReadFacts facts;
  std::vector<std::vector<uint8_t>> judged;
};

struct ModeCase {
  const char* name;
  ReadModeOptions options;
  std::vector<ScriptedRead> reads;
  bool confirm;    // the report vouches for a suspicious read
  int handedOn;    // the version handed on
  int wholeReads;  // whole reads
  std::vector<int> suspicious;
  // Set only in the test and copy cases, where the first read is the test read.
  std::optional<int> testVersion;  // the version of the test read
  bool agreed;
  size_t judged;  // reads the report was asked to judge
};

class CheckedReadingTest : public ::testing::TestWithParam<size_t> {};

TEST_P(CheckedReadingTest, EachModeReadsAndReportsAsItShould) {
  // The second value limits the retries: with 1, test and copy makes its two reads and one more, 3
  // in all. Secure stops after two reads here although 5 is the limit.
  const ReadModeOptions secure{ReadMode::Secure, 5};
  const ReadModeOptions testCopy{ReadMode::TestCopy, 5};
  // In secure mode a reread replaces the first unless it has more issues: {16} then {16} hands on
  // version 2, {16} then {16, 17} keeps version 1. In test and copy, versions 1, 0, 0 end with 0,
  // once two reads agree, while the test CRC stays that of version 1. Versions 1, 2, 3 never
  // agree, so the last is handed on and agreed is false.
  const ModeCase cases[] = {
      {"secure, clean", secure, {{0, {}}}, false, 0, 1, {}, {}, true, 0},
      {"secure, read again once", secure, {{1, {16}}, {0, {}}}, false, 0, 2, {}, {}, true, 1},
      {"secure, stays suspicious", secure, {{1, {16}}, {2, {16}}}, false, 2, 2, {16}, {}, true, 1},
      {"secure, the worse read is not kept",
       secure,
       {{1, {16}}, {2, {16, 17}}},
       false,
       1,
       2,
       {16},
       {},
       true,
       1},
      {"secure, the database vouches", secure, {{0, {16}}}, true, 0, 1, {16}, {}, true, 1},
      {"test and copy, clean", testCopy, {{0, {}}, {0, {}}}, false, 0, 2, {}, 0, true, 0},
      {"test and copy, a third read agrees",
       testCopy,
       {{1, {}}, {0, {}}, {0, {}}},
       false,
       0,
       3,
       {},
       1,
       true,
       0},
      {"test and copy, the third agrees with the first",
       testCopy,
       {{0, {}}, {1, {}}, {0, {}}},
       false,
       0,
       3,
       {},
       0,
       true,
       0},
      {"test and copy, out of retries",
       {ReadMode::TestCopy, 1},
       {{1, {}}, {2, {}}, {3, {}}},
       false,
       3,
       3,
       {},
       1,
       false,
       0},
      {"test and copy, the same unreadable sector",
       testCopy,
       {{0, {5}}, {0, {5}}},
       false,
       0,
       2,
       {5},
       0,
       true,
       0},
      {"burst", {ReadMode::Burst, 5}, {{1, {3}}}, false, 1, 1, {3}, {}, true, 0},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSource source(c.reads);
    RecordingReport report;
    report.confirm = c.confirm;
    CheckedReading reading(c.options, &report, GetParam());
    BlockPool pool;
    std::vector<uint8_t> got;
    const std::atomic<bool> stopping{false};
    const ReadStrategy::Delivery out{pool,
                                     [&](PcmBlock block) {
                                       got.insert(got.end(), block.begin(), block.end());
                                       // The bytes are copied first, because the block goes back
                                       // to the pool for reuse.
                                       pool.Give(std::move(block));
                                       return true;
                                     },
                                     stopping};
    QString reason;
    std::optional<TrackMessage> message;
    ASSERT_EQ(reading.ReadTrack(source, 4, out, &reason, &message), ReadEnd::Complete)
        << reason.toStdString();
    EXPECT_TRUE(got == Version(c.handedOn));
    EXPECT_EQ(source.opens, c.wholeReads);
    // ReadTrack takes the engine index 4, counted from 0, while the report gets the track number
    // 5.
    EXPECT_EQ(report.told, 5);
    EXPECT_EQ(report.facts.reads, c.wholeReads);
    EXPECT_EQ(report.facts.suspicious, c.suspicious);
    EXPECT_EQ(report.facts.agreed, c.agreed);
    ASSERT_EQ(report.facts.testCrc32.has_value(), c.testVersion.has_value());
    if (c.testVersion) {
      EXPECT_EQ(*report.facts.testCrc32, Crc(Version(*c.testVersion)));
    }
    // An ASSERT, since front() on an empty vector is undefined. The read judged first must be the
    // first one made.
    ASSERT_EQ(report.judged.size(), c.judged);
    if (c.judged) {
      EXPECT_TRUE(report.judged.front() == Version(c.reads.front().version));
    }
    // A second read, and every read of test and copy, starts cold.
    for (int i = 0; i < source.opens; ++i)
      EXPECT_EQ(source.coldBeforeOpen[size_t(i)], i > 0 || c.options.mode == ReadMode::TestCopy)
          << "read " << i + 1;
  }
}

// Each mode runs twice. The second limit is 1801 bytes, far below the 10000 of a track, so a read
// that is held back whole cannot stay in memory.
INSTANTIATE_TEST_SUITE_P(Held, CheckedReadingTest,
                         ::testing::Values(CheckedReading::kHeldInMemory, kBlockBytes * 3 + 1),
                         [](const auto& info) {
                           return info.param == CheckedReading::kHeldInMemory ? "in_memory"
                                                                              : "spilled";
                         });

}  // namespace
}  // namespace qm::ripping
