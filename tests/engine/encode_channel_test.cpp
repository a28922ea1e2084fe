// Encoders on real decoding streams of a disc image, driven the way a conversion drives them:
// start on the stream, read it to its end, stop the encoders, free the stream.
#include <gtest/gtest.h>

#include "bass.h"
#include "encode_probe.h"
#include "encode_process.h"
#include "streams_testing.h"

namespace {

using qm::test::AudioDisc;
using qm::test::ExpectedTrackPcm;
using qm::test::ReadFileBytes;

// A decoding stream hands its samples to BASS_ChannelGetData instead of playing them. With the
// second flag it may free itself at its end, so a BASS_StreamFree after a full read is not
// checked.
constexpr DWORD kDecodeAutoFree = BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE;
// 262144 bytes, about 1.5 seconds of CD audio at 176400 bytes per second.
constexpr DWORD kReadBytes = 0x40000;

class EncodeChannelTest : public qm::test::StreamTest {
 protected:
  void TearDown() override {
    // The base class cleans up first, so that an encoder ended by that cleanup is not counted as
    // left behind.
    StreamTest::TearDown();
    EXPECT_TRUE(qm::test::NoChildren()) << "a child was left behind";
  }

  // Reads the stream until it stops, at most `maxReads` times; the bytes read.
  static uint64_t Pump(HSTREAM stream, int maxReads = 1 << 30) {
    std::vector<uint8_t> buffer(kReadBytes);
    uint64_t total = 0;
    for (int i = 0; i < maxReads && BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED; ++i) {
      const DWORD got = BASS_ChannelGetData(stream, buffer.data(), kReadBytes);
      // A failed read returns -1 as a DWORD; added to the total it would count as 4294967295
      // bytes.
      if (got == static_cast<DWORD>(-1)) break;
      total += got;
    }
    return total;
  }

  // The file that `tee` must have written for this PCM: the WAVE header, then the samples
  // unchanged.
  std::vector<uint8_t> WaveOf(const std::vector<uint8_t>& pcm) {
    const BASS_CHANNELINFO format{44100, 2, 0, 0};
    const auto header = qm::engine::WaveHeader(format);
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
    return bytes;
  }
};

TEST_F(EncodeChannelTest, ConversionOfATrackWithTheMp3CommandText) {
  const auto disc = AudioDisc({2.0, 3.0});
  const DWORD drive = AddDisc(disc);
  // Blanks survive the command text thanks to the quotes; a double quote could not.
  const std::string out = m_dir.File("Ripped Audio $x; TRACK2.mp3");
  // Tracks count from 0, so this is the second one, 3 seconds long.
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 1, kDecodeAutoFree);
  ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
  const std::string command = "lame.exe -b 128 - \"" + out + "\"";
  ASSERT_NE(BASS_Encode_Start(stream, command.c_str(), 0, nullptr, nullptr), 0u)
      << BASS_ErrorGetCode();
  // The reader still gets the whole track: an attached encoder receives a copy and takes nothing
  // away from the stream.
  EXPECT_EQ(Pump(stream), ExpectedTrackPcm(disc, 1).size());
  EXPECT_TRUE(BASS_Encode_Stop(stream)) << BASS_ErrorGetCode();  // even if the stream freed itself
  BASS_StreamFree(stream);
  const auto fields = qm::test::Probe(out);
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.at("streams.stream.0.codec_name"), "mp3");
  // An MP3 consists of whole frames of 1152 samples, about 26 ms each, and the encoder adds
  // padding, so the length cannot match exactly.
  EXPECT_NEAR(qm::test::ProbedDuration(fields), 3.0, 0.1);
}

TEST_F(EncodeChannelTest, EncoderGetsExactlyTheTracksSamples) {
  const auto disc = AudioDisc({1.0, 2.0});
  const DWORD drive = AddDisc(disc);
  const std::string out = m_dir.File("copy of track 1.raw");
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecodeAutoFree);
  ASSERT_NE(stream, 0u);
  // `tee` writes its input to the file as it is. The path contains blanks but needs no quotes,
  // since an argument vector is not split.
  const char* argv[] = {"tee", out.c_str(), nullptr};
  ASSERT_NE(BASS_Encode_StartArgv(stream, argv, 0, nullptr, nullptr), 0u) << BASS_ErrorGetCode();
  Pump(stream);
  EXPECT_TRUE(BASS_Encode_Stop(stream));
  BASS_StreamFree(stream);
  EXPECT_TRUE(ReadFileBytes(out) == WaveOf(ExpectedTrackPcm(disc, 0)));
}

// A stop in the middle: the encoder gets what was read so far and finishes its file.
TEST_F(EncodeChannelTest, StoppedMidTrackTheFileHoldsWhatWasRead) {
  const auto disc = AudioDisc({5.0});
  const DWORD drive = AddDisc(disc);
  const std::string out = m_dir.File("part.raw");
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecodeAutoFree);
  ASSERT_NE(stream, 0u);
  ASSERT_NE(BASS_Encode_Start(stream, ("tee \"" + out + "\"").c_str(), 0, nullptr, nullptr), 0u);
  // Two reads give at most 524288 of the track's 882000 bytes, so the stream is stopped before its
  // end.
  const uint64_t read = Pump(stream, 2);
  EXPECT_TRUE(BASS_Encode_Stop(stream));
  std::vector<uint8_t> pcm = ExpectedTrackPcm(disc, 0);
  pcm.resize(read);
  EXPECT_TRUE(ReadFileBytes(out) == WaveOf(pcm));
  // The stream never reached its end and so has not freed itself; this free must succeed.
  EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(EncodeChannelTest, FreeingTheStreamOrTheEngineFinishesItsEncoders) {
  const auto disc = AudioDisc({1.0});
  const DWORD drive = AddDisc(disc);
  const std::string first = m_dir.File("first.raw"), second = m_dir.File("second.raw");
  // One read can take this whole track, 176400 bytes against 262144. Without BASS_STREAM_AUTOFREE
  // the handles stay valid for the explicit frees below.
  const HSTREAM freed = BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE);
  const HSTREAM kept = BASS_CD_StreamCreate(drive, 0, BASS_STREAM_DECODE);
  ASSERT_NE(freed, 0u);
  ASSERT_NE(kept, 0u);
  ASSERT_NE(BASS_Encode_Start(freed, ("tee \"" + first + "\"").c_str(), 0, nullptr, nullptr), 0u);
  ASSERT_NE(BASS_Encode_Start(kept, ("tee \"" + second + "\"").c_str(), 0, nullptr, nullptr), 0u);
  const uint64_t readFreed = Pump(freed, 1);
  const uint64_t readKept = Pump(kept, 1);
  ASSERT_TRUE(BASS_StreamFree(freed));
  // No stop was called, so a full file at this point shows that the free itself waited for the
  // encoder to finish.
  EXPECT_EQ(ReadFileBytes(first).size(), qm::engine::kWaveHeaderBytes + readFreed);
  ASSERT_TRUE(BASS_Free());
  EXPECT_EQ(ReadFileBytes(second).size(), qm::engine::kWaveHeaderBytes + readKept);
  // How the encoders ended is still known after the stream, and even the engine, is gone; each
  // stop collects that result.
  EXPECT_TRUE(BASS_Encode_Stop(freed));
  EXPECT_TRUE(BASS_Encode_Stop(kept));
}

TEST_F(EncodeChannelTest, AnEncoderThatCannotStartLeavesTheStreamReadable) {
  const auto disc = AudioDisc({1.0});
  const DWORD drive = AddDisc(disc);
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecodeAutoFree);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(BASS_Encode_Start(stream, "quillmere-no-such-encoder.exe -b 128 - \"x.mp3\"", 0,
                              nullptr, nullptr),
            0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
  // The failed start must not have used up any samples, so the full track is still there to read.
  EXPECT_EQ(Pump(stream), ExpectedTrackPcm(disc, 0).size());
  EXPECT_FALSE(BASS_Encode_Stop(stream));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

// How an encoder ended, as BASS_Encode_GetExit tells it after the stop.
struct ExitCase {
  const char* name;
  const char* script;  // run by /bin/sh on the track's WAVE data
  // Success needs both exit status 0 and all data taken: `head -c 1000` exits with 0 but leaves
  // data unread, so its stop fails.
  bool stopOk;
  BASS_ENCODE_EXIT exit;
  // GoogleTest calls this to show a failing case by its name instead of as raw bytes.
  friend void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }
};

class EncoderExits : public EncodeChannelTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(EncoderExits, AreToldAfterTheStop) {
  const ExitCase& c = GetParam();
  // More than the encoder's input pipe holds, so that one that stops reading leaves data.
  const DWORD drive = AddDisc(AudioDisc({12.0}));
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecodeAutoFree);
  ASSERT_NE(stream, 0u);
  const char* argv[] = {"/bin/sh", "-c", c.script, nullptr};
  ASSERT_NE(BASS_Encode_StartArgv(stream, argv, 0, nullptr, nullptr), 0u);
  Pump(stream);
  EXPECT_EQ(bool(BASS_Encode_Stop(stream)), c.stopOk);
  BASS_ENCODE_EXIT exit{};
  ASSERT_TRUE(BASS_Encode_GetExit(&exit));
  // A BOOL is an integer in which any nonzero value is true, so both sides are turned into bool
  // before they are compared.
  EXPECT_EQ(bool(exit.exited), bool(c.exit.exited));
  EXPECT_EQ(exit.status, c.exit.status);
  EXPECT_EQ(exit.signal, c.exit.signal);
  EXPECT_EQ(bool(exit.terminated), bool(c.exit.terminated));
  EXPECT_EQ(bool(exit.tookAll), bool(c.exit.tookAll));
  // A stop that finishes no encoder tells nothing.
  EXPECT_FALSE(BASS_Encode_Stop(stream));
  // The failed second stop has also dropped the result of the first, so GetExit no longer has an
  // encoder to tell about.
  EXPECT_FALSE(BASS_Encode_GetExit(&exit));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

// The signal case expects exited FALSE and signal 15, which is SIGTERM, sent by the shell to
// itself through $$. The terminated field stays FALSE there too.
INSTANTIATE_TEST_SUITE_P(
    Ends, EncoderExits,
    ::testing::Values(
        ExitCase{"TookAll", "cat >/dev/null", true, {TRUE, 0, 0, FALSE, TRUE}},
        ExitCase{"ExitStatus", "cat >/dev/null; exit 3", false, {TRUE, 3, 0, FALSE, TRUE}},
        ExitCase{"Signal",
                 "head -c 1000 >/dev/null; kill -TERM $$",
                 false,
                 {FALSE, 0, 15, FALSE, FALSE}},
        ExitCase{"StoppedReading", "head -c 1000 >/dev/null", false, {TRUE, 0, 0, FALSE, FALSE}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
