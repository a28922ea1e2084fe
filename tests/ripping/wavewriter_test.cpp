// The WAVE header layout and the file writer, without the engine.
#include "wavewriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>

#include "discfixture.h"

namespace qm::ripping {
namespace {

// Reads without a bounds check, so the tests assert the size beforehand. The top byte is cast
// because shifting it as an int could reach the sign bit.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8);
}

// The first three values go into FillWaveHeader and the others are expected back. They hang
// together: blockAlign is channels times bits / 8, and byteRate is rate times blockAlign.
struct HeaderCase {
  DWORD streamChannels, rate, flags;
  uint16_t channels, bits, blockAlign;
  uint32_t byteRate;
};

class HeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTable, FieldsFollowTheStreamFormat) {
  const HeaderCase c = GetParam();
  WaveHeaderRecord h;
  h.riffSize = 99;  // filled anew: stale values must not survive
  // The return value is the channel count after the limit, so a 6-channel stream must give 2 here
  // as well as in the header.
  EXPECT_EQ(FillWaveHeader(h, c.streamChannels, c.rate, c.flags), int16_t(c.channels));
  EXPECT_EQ(h.formatTag, 1);
  EXPECT_EQ(h.channels, c.channels);
  EXPECT_EQ(h.sampleRate, c.rate);
  EXPECT_EQ(h.bitsPerSample, c.bits);
  EXPECT_EQ(h.blockAlign, c.blockAlign);
  EXPECT_EQ(h.byteRate, c.byteRate);
  EXPECT_EQ(h.fmtSize, 16u);
  // Both sizes stay 0 at this stage because the data length is not known until the track has been
  // written; PatchSizes fills them in.
  EXPECT_EQ(h.riffSize, 0u);
  EXPECT_EQ(h.dataSize, 0u);
}

// In the six-channel row the limit comes before the sums: 2 channels of 16 bits make 4 bytes, and
// 48000 times 4 is 192000. In the last row 0x240000 has its lowest bit clear, so the samples stay
// at 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Formats, HeaderTable,
    ::testing::Values(HeaderCase{2, 44100, 0, 2, 16, 4, 176400},  // a CD track
                      HeaderCase{2, 44100, 1, 2, 8, 2, 88200},    // 8-bit flag
                      HeaderCase{1, 22050, 0, 1, 16, 2, 44100},   // mono
                      HeaderCase{1, 8000, 1, 1, 8, 1, 8000},      // 8-bit mono
                      HeaderCase{6, 48000, 0, 2, 16, 4, 192000},  // limited to 2, not converted
                      HeaderCase{2, 44100, 0x240000, 2, 16, 4, 176400}));  // other flags ignored

TEST(WaveHeaderPieces, AreTwelveTwentyFourAndEightLittleEndianBytes) {
  WaveHeaderRecord h;
  FillWaveHeader(h, 2, 44100, 0);
  // The four bytes all differ, so a wrong byte order shows: 0x01020304 must be stored as 4, 3, 2,
  // 1.
  h.riffSize = 0x01020304;
  h.dataSize = 0x0A0B0C0D;
  const QByteArray riff = WaveHeaderRiffPart(h), fmt = WaveHeaderFormatPart(h),
                   data = WaveHeaderDataPart(h);
  ASSERT_EQ(riff.size(), 12);
  ASSERT_EQ(fmt.size(), 24);
  ASSERT_EQ(data.size(), 8);
  // Joined in this order the pieces make the 44-byte header, so the offsets below are also those
  // in a finished file: the format part starts at 12 and the data part at 36.
  const QByteArray all = riff + fmt + data;
  const std::vector<uint8_t> b(all.begin(), all.end());
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  EXPECT_EQ(Le32(b, 4), 0x01020304u);
  EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le16(b, 20), 1);
  EXPECT_EQ(Le16(b, 22), 2);
  EXPECT_EQ(Le32(b, 24), 44100u);
  EXPECT_EQ(Le32(b, 28), 176400u);
  EXPECT_EQ(Le16(b, 32), 4);
  EXPECT_EQ(Le16(b, 34), 16);
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(Le32(b, 40), 0x0A0B0C0Du);
}

class WaveFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  QString Path() const { return QString::fromStdString(dir.File("TRACK1.WAV")); }
  WaveHeaderRecord header;
  // Gives each test a header for 16-bit stereo at 44100 with both sizes still 0, ready for
  // WriteHeader.
  void SetUp() override { FillWaveHeader(header, 2, 44100, 0); }
};

// Shows the full order of calls: open, header, data, sizes, commit. Ten data bytes give a file of
// 54, a RIFF size of 46 and a data size of 10.
TEST_F(WaveFileTest, WritesHeaderDataAndPatchedSizes) {
  WaveFile file;
  FileError error;
  ASSERT_TRUE(file.Open(Path(), &error)) << error.description.toStdString();
  ASSERT_TRUE(file.WriteHeader(header, &error));
  const std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(file.Append(pcm.data(), pcm.size(), &error));
  ASSERT_TRUE(file.PatchSizes(uint32_t(pcm.size()), &error));
  ASSERT_TRUE(file.Commit(&error));
  const auto bytes = test::ReadFileBytes(dir.File("TRACK1.WAV"));
  ASSERT_EQ(bytes.size(), 44u + pcm.size());
  EXPECT_EQ(Le32(bytes, 4), 36u + pcm.size());
  EXPECT_EQ(Le32(bytes, 40), pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), bytes.begin() + 44));
}

TEST_F(WaveFileTest, CutsALongerEarlierFileToLength) {
  {
    FILE* f = std::fopen(dir.File("TRACK1.WAV").c_str(), "wb");
    std::vector<char> junk(5000, 'x');
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
  }
  WaveFile file;
  FileError error;
  ASSERT_TRUE(file.Open(Path(), &error));
  ASSERT_TRUE(file.WriteHeader(header, &error));
  // No data is appended, so a finished file is the 44-byte header alone; anything longer would be
  // left from the 5000 bytes of junk.
  ASSERT_TRUE(file.PatchSizes(0, &error));
  ASSERT_TRUE(file.Commit(&error));
  EXPECT_EQ(test::ReadFileBytes(dir.File("TRACK1.WAV")).size(), 44u);
}

// The path runs through a regular file, so the system refuses it with ENOTDIR, and that number has
// to reach the caller unchanged beside a description.
TEST_F(WaveFileTest, OpenUnderARegularFileFailsWithTheSystemError) {
  FILE* f = std::fopen(dir.File("plain").c_str(), "wb");
  std::fclose(f);
  WaveFile file;
  FileError error;
  EXPECT_FALSE(file.Open(QString::fromStdString(dir.File("plain/TRACK1.WAV")), &error));
  EXPECT_EQ(error.number, ENOTDIR);
  EXPECT_FALSE(error.description.isEmpty());
}

TEST_F(WaveFileTest, AFileSizeLimitIsAWriteError) {
  WaveFile file;
  FileError error;
  ASSERT_TRUE(file.Open(Path(), &error));
  ASSERT_TRUE(file.WriteHeader(header, &error));
  std::vector<uint8_t> block(20000, 7);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // The first block ends at byte 20044 and fits; the second would end at 40044 and does not. The
  // signal is ignored before this, or the refused write would end the test process.
  small.rlim_cur = 30000;
  setrlimit(RLIMIT_FSIZE, &small);
  // Appends are gathered: the refused write shows at the latest when the sizes are set.
  const bool written = file.Append(block.data(), block.size(), &error) &&
                       file.Append(block.data(), block.size(), &error) &&
                       file.PatchSizes(40000, &error);
  // The limit applies to the whole process, so it is lifted before the expectations, whose output
  // may itself go to a file. The && chain above stops at the first failure, which keeps that
  // call's error number.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error.number, EFBIG);
}

// Blocks of every size, small ones gathered and large ones written straight through, land in
// the order given.
TEST_F(WaveFileTest, BlocksOfEverySizeLandInOrder) {
  WaveFile file;
  FileError error;
  ASSERT_TRUE(file.Open(Path(), &error));
  ASSERT_TRUE(file.WriteHeader(header, &error));
  std::vector<uint8_t> expected;
  // The value runs on from block to block and wraps after 255, so misplaced bytes show. If the
  // first 20001 bytes were still held back when the 1 MiB block went out, the data would begin
  // with 33 instead of 0.
  uint8_t next = 0;
  // The sizes lie on both sides of 1 MiB, with one exactly on it and one a byte below, and small
  // blocks come before and after large ones. Together they make 5302882 data bytes.
  for (size_t size : {size_t(20000), size_t(1), size_t(1 << 20), size_t(20000), size_t(3 << 20),
                      size_t(1048575), size_t(2), size_t(20000)}) {
    std::vector<uint8_t> block(size);
    for (uint8_t& b : block) b = next++;
    ASSERT_TRUE(file.Append(block.data(), block.size(), &error));
    expected.insert(expected.end(), block.begin(), block.end());
  }
  ASSERT_TRUE(file.PatchSizes(uint32_t(expected.size()), &error));
  ASSERT_TRUE(file.Commit(&error));
  const auto bytes = test::ReadFileBytes(dir.File("TRACK1.WAV"));
  ASSERT_EQ(bytes.size(), 44u + expected.size());
  EXPECT_EQ(Le32(bytes, 40), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));
}

}  // namespace
}  // namespace qm::ripping
