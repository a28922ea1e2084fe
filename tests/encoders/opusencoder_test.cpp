// Opus files checked with ffprobe and ffmpeg: duration, header fields, and decoded audio lined up
// with the input (a wrong pre-skip shifts it).
#include "opusencoder.h"

#include <cmath>

#include "encodertesting.h"
#include "mediaprobe.h"

namespace qm::encoders::test {
namespace {

struct OpusHead {
  bool found = false;
  int channels = 0;
  int preSkip = 0;
  uint32_t inputRate = 0;
  int16_t gain = 0;
};

OpusHead ReadHead(const QString& path) {
  const std::vector<uint8_t> b = qm::test::ReadFileBytes(path.toStdString());
  const std::string text(b.begin(), b.end());
  const size_t at = text.find("OpusHead");
  OpusHead head;
  if (at == std::string::npos || at + 19 > b.size()) return head;
  head.found = true;
  head.channels = b[at + 9];
  head.preSkip = b[at + 10] | b[at + 11] << 8;
  head.inputRate = uint32_t(b[at + 12]) | uint32_t(b[at + 13]) << 8 | uint32_t(b[at + 14]) << 16 |
                   uint32_t(b[at + 15]) << 24;
  head.gain = int16_t(b[at + 16] | b[at + 17] << 8);
  return head;
}

// The first channel as 16-bit samples at 44100 Hz, decoded by ffmpeg.
std::vector<int16_t> DecodeLeft(const QString& path) {
  const ToolRun run = RunTool(
      "ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ar", "44100", "-ac", "2", "-"});
  std::vector<int16_t> left;
  for (qsizetype i = 0; i + 3 < run.out.size(); i += 4)
    left.push_back(int16_t(uint8_t(run.out[i]) | uint8_t(run.out[i + 1]) << 8));
  return left;
}

// The shift of `decoded` against `original` (positive: decoded late) that matches best.
int BestLag(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded) {
  int best = 0;
  double bestScore = -1e300;
  for (int lag = -400; lag <= 400; ++lag) {
    double score = 0;
    for (size_t i = 1000; i < 21000; ++i) score += double(original[i]) * decoded[i + lag];
    if (score > bestScore) bestScore = score, best = lag;
  }
  return best;
}

// Loud noise: unlike a tone, it matches itself at one shift only.
std::vector<uint8_t> NoisePcm(double seconds) {
  std::vector<uint8_t> pcm(size_t(seconds * 44100) * 4);
  uint32_t state = 12345;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    state = state * 1664525u + 1013904223u;
    const auto sample = int16_t(int32_t(state >> 16) / 4 - 8192);
    pcm[i] = uint8_t(sample & 0xff);
    pcm[i + 1] = uint8_t(uint16_t(sample) >> 8);
  }
  return pcm;
}

struct OpusCase {
  const char* name;
  int kbps;
  double seconds;
  size_t chunk;
};

class OpusEncoderTest : public ::testing::TestWithParam<OpusCase> {
 protected:
  qm::test::TempDir m_dir;
};

void PrintTo(const OpusCase& c, std::ostream* os) {
  *os << c.name;
}

TEST_P(OpusEncoderTest, KeepsTheLengthAndTheTiming) {
  const OpusCase& c = GetParam();
  const std::vector<uint8_t> pcm = NoisePcm(c.seconds);
  const QString path = Path(m_dir, "track.opus");
  QString error;
  auto encoder = OpusEncoder::Create(path, c.kbps, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  Feed(*encoder, pcm, c.chunk);
  encoder.reset();

  const OpusHead head = ReadHead(path);
  ASSERT_TRUE(head.found);
  EXPECT_EQ(head.channels, 2);
  EXPECT_EQ(head.inputRate, 44100u);
  EXPECT_EQ(head.gain, 0);
  EXPECT_GE(head.preSkip, 312);  // at least the encoder's 6.5 ms look-ahead at 48 kHz
  EXPECT_LT(head.preSkip, 4800);
  EXPECT_NEAR(qm::test::ProbeMedia(path).duration, c.seconds, 0.1);

  std::vector<int16_t> original;
  for (size_t i = 0; i + 3 < pcm.size(); i += 4)
    original.push_back(int16_t(pcm[i] | pcm[i + 1] << 8));
  const std::vector<int16_t> decoded = DecodeLeft(path);
  ASSERT_GT(decoded.size(), size_t(22000));
  EXPECT_LE(std::abs(BestLag(original, decoded)), 2);

  const qint64 bytes = qint64(qm::test::ReadFileBytes(path.toStdString()).size());
  const double kbps = bytes * 8 / c.seconds / 1000;
  EXPECT_GT(kbps, c.kbps * 0.5);
  EXPECT_LT(kbps, c.kbps * 1.6);
}

INSTANTIATE_TEST_SUITE_P(Rates, OpusEncoderTest,
                         ::testing::Values(OpusCase{"Lowest64", 64, 2.0, 20000},
                                           OpusCase{"Default160", 160, 3.0, 20001},
                                           OpusCase{"Highest256", 256, 1.0, 7}),
                         [](const ::testing::TestParamInfo<OpusCase>& info) {
                           return std::string(info.param.name);
                         });

// Soft noise, the same in both channels: the encoder needs far fewer bits than for two loud ones.
std::vector<uint8_t> SoftMonoNoisePcm(double seconds) {
  std::vector<uint8_t> pcm(size_t(seconds * 44100) * 4);
  uint32_t state = 777;
  for (size_t frame = 0; frame < pcm.size() / 4; ++frame) {
    state = state * 1664525u + 1013904223u;
    const auto sample = int16_t(int32_t(state >> 16) / 16 - 2048);
    for (size_t channel = 0; channel < 2; ++channel) {
      pcm[frame * 4 + channel * 2] = uint8_t(sample & 0xff);
      pcm[frame * 4 + channel * 2 + 1] = uint8_t(uint16_t(sample) >> 8);
    }
  }
  return pcm;
}

// The rate is a target, not a floor: like opusenc --vbr, an easy passage takes fewer bits.
TEST(OpusEncoder, SpendsFewerBitsOnAnEasySignal) {
  qm::test::TempDir dir;
  const QString path = Path(dir, "tone.opus");
  const double seconds = 4;
  QString error;
  auto encoder = OpusEncoder::Create(path, 160, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  Feed(*encoder, SoftMonoNoisePcm(seconds), 20000);
  encoder.reset();
  const double kbps =
      double(qm::test::ReadFileBytes(path.toStdString()).size()) * 8 / seconds / 1000;
  EXPECT_LT(kbps, 160 * 0.75);
}

TEST(OpusEncoder, RefusesAnUnwritablePath) {
  qm::test::TempDir dir;
  QString error;
  EXPECT_FALSE(OpusEncoder::Create(Path(dir, "missing/a.opus"), 160, &error));
  EXPECT_TRUE(error.contains("missing/a.opus")) << error.toStdString();
}

}  // namespace
}  // namespace qm::encoders::test
