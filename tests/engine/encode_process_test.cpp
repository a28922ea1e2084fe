// External encoder processes fed from a channel: the real lame and oggenc command lines, exact
// delivery of the data, and every way an encoder can fail, without crash, hang or zombie.
#include "encode_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "bass.h"
#include "encode_command.h"
#include "encode_internal.h"
#include "encode_probe.h"
#include "enginecore.h"

namespace {

using qm::engine::EncodersChannelFreed;
using qm::engine::EncodersFeed;
using qm::engine::StartChannelEncoder;
using qm::test::GeneratedPcm;
using qm::test::Probe;
using qm::test::ProbedDuration;
using qm::test::TempDir;
using Args = std::vector<std::string>;

constexpr BASS_CHANNELINFO kCdFormat{44100, 2, BASS_STREAM_DECODE, BASS_CTYPE_STREAM_CD};
constexpr DWORD kReadBytes = 0x40000;  // what the conversion reads per call

// Channel numbers no real stream uses in these tests; each test takes its own.
DWORD FreshChannel() {
  static std::atomic<DWORD> next{0x7E000000};
  return next++;
}

// Feeds `pcm` to the channel's encoders in blocks of `block` bytes.
void Feed(DWORD channel, const std::vector<uint8_t>& pcm, size_t block = kReadBytes) {
  for (size_t offset = 0; offset < pcm.size(); offset += block) {
    const size_t n = std::min(block, pcm.size() - offset);
    EncodersFeed(channel, pcm.data() + offset, static_cast<DWORD>(n));
  }
}

class EncoderProcess : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(qm::test::NoChildren()) << "a child was left behind"; }
  TempDir m_dir;
};

struct RealEncoderCase {
  Args head;  // the command line before the output path (the output flag included)
  std::string codec;
};

class RealEncoder : public EncoderProcess, public ::testing::WithParamInterface<RealEncoderCase> {};

TEST_P(RealEncoder, WritesAValidFileOfTheTracksDuration) {
  const double seconds = 3.0;
  const std::string folder = m_dir.File("Rïpped Àudio \"live\" $HOME; x");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string out = folder + "/-TRACK1 ñ.out";
  Args argv = GetParam().head;
  argv.push_back(out);
  const DWORD channel = FreshChannel();
  ASSERT_NE(StartChannelEncoder(channel, kCdFormat, argv), 0u) << BASS_ErrorGetCode();
  Feed(channel, GeneratedPcm(seconds));
  EXPECT_TRUE(BASS_Encode_Stop(channel)) << BASS_ErrorGetCode();
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);

  const auto fields = Probe(out);  // the file is complete once Stop returns
  ASSERT_FALSE(fields.empty()) << out;
  EXPECT_EQ(fields.at("streams.stream.0.codec_name"), GetParam().codec);
  EXPECT_EQ(fields.at("streams.stream.0.channels"), "2");
  EXPECT_NEAR(ProbedDuration(fields), seconds, 0.1);
  const auto decoded = qm::test::Decode(out);
  EXPECT_TRUE(decoded.clean) << decoded.errors;
}

// The conversion's four command lines, with the Windows program names.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RealEncoder,
    ::testing::Values(RealEncoderCase{{"lame.exe", "-b", "128", "-"}, "mp3"},
                      RealEncoderCase{{"lame.exe", "--abr", "160", "-"}, "mp3"},
                      RealEncoderCase{{"oggenc.exe", "--managed", "-b", "128", "-", "-o"},
                                      "vorbis"},
                      RealEncoderCase{{"oggenc.exe", "-b", "128", "-", "-o"}, "vorbis"}));

// `tee` copies its input to a file, so the file shows exactly what the encoder was given.
TEST_F(EncoderProcess, EveryEncoderOfAChannelGetsTheHeaderAndEveryBlockInOrder) {
  const DWORD channel = FreshChannel(), other = FreshChannel();
  const std::string first = m_dir.File("first.raw"), second = m_dir.File("second.raw");
  ASSERT_NE(StartChannelEncoder(channel, kCdFormat, {"tee", first}), 0u);
  ASSERT_NE(StartChannelEncoder(channel, kCdFormat, {"tee", second}), 0u);
  ASSERT_NE(StartChannelEncoder(other, kCdFormat, {"tee", m_dir.File("other.raw")}), 0u);
  const std::vector<uint8_t> pcm = GeneratedPcm(4.0, 5);
  const std::vector<uint8_t> noise(1000, 0xAB);
  size_t offset = 0;
  for (size_t size : {1, 3, 4095, 65537, 7, 300000}) {  // then the rest in one block
    EncodersFeed(channel, pcm.data() + offset, static_cast<DWORD>(size));
    EncodersFeed(other, noise.data(), static_cast<DWORD>(noise.size()));
    offset += size;
  }
  ASSERT_LT(offset, pcm.size());
  EncodersFeed(channel, pcm.data() + offset, static_cast<DWORD>(pcm.size() - offset));
  EXPECT_TRUE(BASS_Encode_Stop(channel)) << BASS_ErrorGetCode();

  const auto header = qm::engine::WaveHeader(kCdFormat);
  std::vector<uint8_t> expected(header.size() + pcm.size());
  std::copy(pcm.begin(), pcm.end(), std::copy(header.begin(), header.end(), expected.begin()));
  EXPECT_TRUE(qm::test::ReadFileBytes(first) == expected);
  EXPECT_TRUE(qm::test::ReadFileBytes(second) == expected);
  EXPECT_TRUE(BASS_Encode_Stop(other));
  EXPECT_EQ(qm::test::ReadFileBytes(m_dir.File("other.raw")).size(),
            header.size() + 6 * noise.size());
}

// The command text is only split: quotes, `$`, `;` and backquotes in it reach the program as
// plain characters and never start anything else.
TEST_F(EncoderProcess, CommandTextCannotRunAnythingElse) {
  const std::string name = "a; touch marker $(touch marker) `touch marker` > x 'q'.raw";
  const Args argv = qm::engine::SplitCommandLine("tee \"" + m_dir.File(name) + "\"");
  ASSERT_EQ(argv.size(), 2u);
  const DWORD channel = FreshChannel();
  ASSERT_NE(StartChannelEncoder(channel, kCdFormat, argv), 0u);
  EXPECT_TRUE(BASS_Encode_Stop(channel));
  EXPECT_EQ(qm::test::ReadFileBytes(m_dir.File(name)).size(), qm::engine::kWaveHeaderBytes);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
    EXPECT_EQ(entry.path().filename().string(), name);
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(EncoderProcess, ProgramsThatCannotRunAreRefusedAtStart) {
  const std::string garbage = m_dir.File("garbage");
  std::ofstream(garbage) << "\x7f"
                            "ELF not really";
  ::chmod(garbage.c_str(), 0755);
  const std::string plain = m_dir.File("plain");
  std::ofstream(plain) << "data";
  const std::vector<Args> cases = {{"quillmere-no-such-encoder", "-"},
                                   {"quillmere-no-such-encoder.exe"},
                                   {garbage},  // executable bit, but no program the kernel runs
                                   {plain},    // not executable
                                   {m_dir.path()}};
  for (const Args& argv : cases) {
    const DWORD channel = FreshChannel();
    EXPECT_EQ(StartChannelEncoder(channel, kCdFormat, argv), 0u) << argv[0];
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN) << argv[0];
    EXPECT_FALSE(BASS_Encode_Stop(channel));  // nothing was attached
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  }
  EXPECT_EQ(StartChannelEncoder(FreshChannel(), kCdFormat, {}), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

struct FailureCase {
  const char* what;
  Args argv;       // "OUT" is replaced by a path in the test's folder
  double seconds;  // audio fed
};

class FailingEncoder : public EncoderProcess, public ::testing::WithParamInterface<FailureCase> {};

// The process starts, then fails; the feeds go on quietly and Stop reports the failure.
TEST_P(FailingEncoder, IsReportedByStop) {
  std::ofstream(m_dir.File("file")) << "x";
  Args argv = GetParam().argv;
  for (std::string& arg : argv)
    if (arg.rfind("OUT", 0) == 0) arg = m_dir.path() + arg.substr(3);
  const DWORD channel = FreshChannel();
  ASSERT_NE(StartChannelEncoder(channel, kCdFormat, argv), 0u) << BASS_ErrorGetCode();
  Feed(channel, GeneratedPcm(GetParam().seconds));
  EXPECT_FALSE(BASS_Encode_Stop(channel));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CREATE);
  EXPECT_FALSE(BASS_Encode_Stop(channel));  // stopped once only
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingEncoder,
    ::testing::Values(
        FailureCase{"BadOption", {"lame.exe", "--no-such-option", "-", "OUT/x.mp3"}, 1.0},
        FailureCase{"MissingFolder", {"lame.exe", "-b", "128", "-", "OUT/missing/x.mp3"}, 1.0},
        FailureCase{"FolderIsAFile", {"oggenc.exe", "-b", "128", "-", "-o", "OUT/file/x.ogg"}, 1.0},
        // Killed in the middle of the track: everything fits into the pipe, so only its end
        // shows the failure.
        FailureCase{"Killed", {"sh", "-c", "head -c 100000 >/dev/null; kill -KILL $$"}, 2.0},
        // Exits well after a part of the data: more than a pipe holds is fed, so the rest is
        // refused (EPIPE) and the program must not die of SIGPIPE.
        FailureCase{"StopsReading", {"head", "-c", "1000"}, 30.0},
        FailureCase{"NonZeroExit", {"sh", "-c", "cat >/dev/null; exit 3"}, 1.0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EncoderProcess, FreeingTheChannelFinishesItsEncodersAndStopReportsHowTheyEnded) {
  const DWORD good = FreshChannel(), bad = FreshChannel();
  const std::string out = m_dir.File("freed.raw");
  ASSERT_NE(StartChannelEncoder(good, kCdFormat, {"tee", out}), 0u);
  ASSERT_NE(StartChannelEncoder(bad, kCdFormat, {"sh", "-c", "cat >/dev/null; exit 1"}), 0u);
  const std::vector<uint8_t> pcm = GeneratedPcm(0.5);
  Feed(good, pcm);
  Feed(bad, pcm);
  EncodersChannelFreed(good, true);
  EncodersChannelFreed(bad, true);
  EXPECT_EQ(qm::test::ReadFileBytes(out).size(), qm::engine::kWaveHeaderBytes + pcm.size());
  Feed(good, pcm);  // a freed channel feeds nobody
  EXPECT_TRUE(BASS_Encode_Stop(good));
  EXPECT_FALSE(BASS_Encode_Stop(bad));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CREATE);
  EXPECT_FALSE(BASS_Encode_Stop(good));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_EQ(qm::test::ReadFileBytes(out).size(), qm::engine::kWaveHeaderBytes + pcm.size());
}

TEST_F(EncoderProcess, PublicStartNeedsALiveChannel) {
  const char* argv[] = {"tee", "/dev/null", nullptr};
  EXPECT_EQ(BASS_Encode_StartArgv(0, argv, 0, nullptr, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_EQ(BASS_Encode_Start(0, "tee /dev/null", 0, nullptr, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_EQ(BASS_Encode_Start(0, "   ", 0, nullptr, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  EXPECT_FALSE(BASS_Encode_Stop(0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

}  // namespace
