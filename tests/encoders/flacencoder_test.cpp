// FLAC files checked with the flac tool: decoded samples, its own test, the STREAMINFO MD5.
#include "flacencoder.h"

#include <QCryptographicHash>

#include "encodertesting.h"

namespace qm::encoders::test {
namespace {

struct FlacCase {
  const char* name;
  int level;
  double seconds;
  size_t chunk;
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of the struct's
// raw bytes.
void PrintTo(const FlacCase& c, std::ostream* os) {
  *os << c.name;
}

class FlacEncoderTest : public ::testing::TestWithParam<FlacCase> {
 protected:
  qm::test::TempDir m_dir;
};

// STREAMINFO is the first metadata block: "fLaC", a 4-byte block header, then 34 bytes whose
// last 16 are the MD5 of the samples.
QByteArray StreamInfoMd5(const std::vector<uint8_t>& file) {
  // 42 is 4 + 4 + 34 bytes. The mask drops the last-block flag from the header byte and leaves the
  // block type, 0 for STREAMINFO. The MD5 starts at 8 + 34 - 16 = 26.
  if (file.size() < 42 || std::string(file.begin(), file.begin() + 4) != "fLaC" ||
      (file[4] & 0x7f) != 0)
    return {};
  return QByteArray(reinterpret_cast<const char*>(file.data()) + 26, 16);
}

TEST_P(FlacEncoderTest, DecodesToTheTrackBytesExactly) {
  const FlacCase& c = GetParam();
  const std::vector<uint8_t> pcm = TrackPcm(c.seconds);
  const QString path = Path(m_dir, "track.flac");
  QString error;
  auto encoder = FlacEncoder::Create(path, c.level, &error);
  ASSERT_TRUE(encoder) << error.toStdString();
  Feed(*encoder, pcm, c.chunk);
  encoder.reset();

  const ToolRun test = RunTool("flac", {"-t", "-s", path});
  EXPECT_EQ(test.exitCode, 0) << test.err.toStdString();

  // Headerless little-endian signed output has the same layout as the input, so the two can be
  // compared byte for byte.
  const ToolRun decoded = RunTool(
      "flac", {"-d", "-s", "-c", "--force-raw-format", "--endian=little", "--sign=signed", path});
  ASSERT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
  // Must stop on a size mismatch: std::equal below is given no end for the second range and would
  // read past a shorter output.
  ASSERT_EQ(size_t(decoded.out.size()), pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(),
                         reinterpret_cast<const uint8_t*>(decoded.out.constData())));

  const QByteArray md5 = QCryptographicHash::hash(
      QByteArrayView(reinterpret_cast<const char*>(pcm.data()), qsizetype(pcm.size())),
      QCryptographicHash::Md5);
  EXPECT_EQ(StreamInfoMd5(qm::test::ReadFileBytes(path.toStdString())).toHex(), md5.toHex());
}

// One second is 176400 bytes, 75 sectors of 2352, fed 7 sectors at a time with 5 left for the last
// piece. 20001 is one byte more than a whole number of 4-byte frames, pieces of 3 are smaller than
// a frame, and 1/75 s is 2352 bytes, taken in a single write.
INSTANTIATE_TEST_SUITE_P(Levels, FlacEncoderTest,
                         ::testing::Values(FlacCase{"Level0WholeSectors", 0, 1.0, 2352 * 7},
                                           FlacCase{"Level5OddPieces", 5, 2.5, 20001},
                                           FlacCase{"Level8TinyPieces", 8, 0.2, 3},
                                           FlacCase{"Level5OneSector", 5, 1.0 / 75, 1 << 20}),
                         [](const ::testing::TestParamInfo<FlacCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FlacEncoder, HigherLevelsAreSmaller) {
  qm::test::TempDir dir;
  const std::vector<uint8_t> pcm = TrackPcm(3);
  auto sizeAt = [&](int level) {
    const QString path = Path(dir, "level.flac");
    QString error;
    auto encoder = FlacEncoder::Create(path, level, &error);
    // ASSERT_TRUE can't be used in a lambda that returns a value, so this check doesn't stop the
    // test and a null encoder is skipped below.
    EXPECT_TRUE(encoder) << error.toStdString();
    if (encoder) Feed(*encoder, pcm, 20000);
    return qm::test::ReadFileBytes(path.toStdString()).size();
  };
  const size_t fast = sizeAt(0);
  EXPECT_LT(sizeAt(8), fast);
  EXPECT_LT(fast, pcm.size());
}

TEST(FlacEncoder, RefusesBadLevelsAndUnwritablePaths) {
  qm::test::TempDir dir;
  QString error;
  // -1 and 9 lie just outside the levels 0 to 8 used above. The error is cleared between calls so
  // that each check sees its own message.
  EXPECT_FALSE(FlacEncoder::Create(Path(dir, "a.flac"), -1, &error));
  EXPECT_TRUE(error.contains("level")) << error.toStdString();
  error.clear();
  EXPECT_FALSE(FlacEncoder::Create(Path(dir, "a.flac"), 9, &error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_FALSE(FlacEncoder::Create(Path(dir, "missing/a.flac"), 5, &error));
  EXPECT_TRUE(error.contains("missing/a.flac")) << error.toStdString();
}

}  // namespace
}  // namespace qm::encoders::test
