// WMA encoding: the offered rates, finished files checked with ffprobe and ffmpeg, tags, block
// sizes and the failures a caller can meet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "bass.h"
#include "encode_probe.h"

namespace {

using qm::test::Decode;
using qm::test::GeneratedPcm;
using qm::test::kCdBytesPerSecond;
using qm::test::Probe;
using qm::test::ProbedDuration;
using qm::test::TempDir;

// About 46 ms. The duration checks below allow this much difference, because the codec stores
// audio in whole frames and a track seldom ends on a frame boundary.
constexpr double kFrameSeconds = 2048.0 / 44100;  // one wmav2 frame

// Copies the zero-ended list into a vector, without the zero. A null list gives an empty vector.
std::vector<DWORD> OfferedRates() {
  std::vector<DWORD> rates;
  const DWORD* list = BASS_WMA_EncodeGetRates(44100, 0);
  for (; list != nullptr && *list != 0; ++list) rates.push_back(*list);
  return rates;
}

// Encodes `pcm` in blocks of `blockSizes` (used in turn), with `tags`; 0 on success, else the
// error code of the first failing call.
int EncodeFile(const std::string& path, DWORD bitrate, const std::vector<uint8_t>& pcm,
               const std::vector<std::pair<std::string, std::string>>& tags = {},
               const std::vector<size_t>& blockSizes = {20000}) {
  // An encoder that never opened has no handle to close, so this is the one early return; later
  // failures are collected so that the close below is still reached.
  const HWMENCODE encoder =
      BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, bitrate, path.c_str());
  if (encoder == 0) return BASS_ErrorGetCode();
  int failure = 0;
  for (const auto& [name, text] : tags)
    if (!BASS_WMA_EncodeSetTag(encoder, name.c_str(), text.c_str())) failure = BASS_ErrorGetCode();
  // Ends the tags, even when there were none. The check on `failure` keeps the code of a tag that
  // was refused before.
  if (!BASS_WMA_EncodeSetTag(encoder, "", "") && failure == 0) failure = BASS_ErrorGetCode();
  size_t offset = 0;
  // `blockSizes` must not be empty, since the modulo would divide by zero, and a list of zeros
  // alone would never move the offset. Empty `pcm` skips the loop, so the file is closed without
  // any data.
  for (size_t i = 0; offset < pcm.size() && failure == 0; ++i) {
    // The last block is cut to what is left: 50000 bytes in blocks of 20000 go out as 20000, 20000
    // and 10000.
    const size_t n = std::min(blockSizes[i % blockSizes.size()], pcm.size() - offset);
    if (!BASS_WMA_EncodeWrite(encoder, pcm.data() + offset, static_cast<DWORD>(n)))
      failure = BASS_ErrorGetCode();
    offset += n;
  }
  // Runs after a failed write too, so the handle is not left open. The close sets the error code
  // anew, which is why a failure has to be stored before this call.
  BASS_WMA_EncodeClose(encoder);
  // Finishing the file can fail although the writes succeeded; that shows only in the error code.
  // An earlier failure takes precedence.
  if (failure == 0 && BASS_ErrorGetCode() != BASS_OK) failure = BASS_ErrorGetCode();
  return failure;
}

// Gives -1 when the file cannot be examined, so a check for more than 0 fails for a missing file
// as well as for an empty one.
off_t FileSize(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

TEST(WmaRates, AreAscendingZeroEndedStableAndEachOneOpens) {
  const DWORD* first = BASS_WMA_EncodeGetRates(44100, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_EQ(BASS_WMA_EncodeGetRates(44100, 0), first);  // computed once, kept
  const std::vector<DWORD> rates = OfferedRates();
  ASSERT_GE(rates.size(), 3u);
  EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
  // `is_sorted` accepts equal neighbours; ruling those out as well makes the list strictly
  // ascending.
  EXPECT_TRUE(std::adjacent_find(rates.begin(), rates.end()) == rates.end());
  EXPECT_NE(std::find(rates.begin(), rates.end(), 128000u), rates.end());
  TempDir dir;
  // The encoders share one path, so each is closed before the next one opens the file.
  for (DWORD rate : rates) {
    const HWMENCODE encoder =
        BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, rate, dir.File("r.wma").c_str());
    EXPECT_NE(encoder, 0u) << rate;
    BASS_WMA_EncodeClose(encoder);
  }
}

TEST(WmaRates, RatesTheEncoderRefusesAreNotOffered) {
  const std::vector<DWORD> rates = OfferedRates();
  TempDir dir;
  // wmav2 refuses rates below 24 kbit/s; 100000 is no rate of the table.
  for (DWORD rate : {16000u, 20000u, 100000u, 0u}) {
    // The list and the open call have to agree. For 0 it is the open call that tells, because 0
    // ends the list and never reaches the vector.
    EXPECT_EQ(std::find(rates.begin(), rates.end(), rate), rates.end()) << rate;
    EXPECT_EQ(
        BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, rate, dir.File("x.wma").c_str()),
        0u)
        << rate;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM) << rate;
  }
}

// Carries the bit rate as the test parameter; it needs no set-up of its own.
class WmaAtRate : public ::testing::TestWithParam<DWORD> {};

// Ten seconds: long enough that the container's header does not dominate the real bitrate.
TEST_P(WmaAtRate, FileDecodesWithTheTrackDurationAndTheNominalBitrate) {
  const DWORD rate = GetParam();
  const std::vector<DWORD> offered = OfferedRates();
  ASSERT_NE(std::find(offered.begin(), offered.end(), rate), offered.end());
  TempDir dir;
  const std::string path = dir.File("TRACK1.WMA");
  const double seconds = 10.0;
  ASSERT_EQ(EncodeFile(path, rate, GeneratedPcm(seconds)), 0);

  const auto fields = Probe(path);
  EXPECT_EQ(fields.at("streams.stream.0.codec_name"), "wmav2");
  EXPECT_EQ(fields.at("streams.stream.0.sample_rate"), "44100");
  EXPECT_EQ(fields.at("streams.stream.0.channels"), "2");
  EXPECT_NEAR(ProbedDuration(fields), seconds, kFrameSeconds);
  // Bytes to bits per second. At 128000 the ten seconds are nominally 160000 bytes, so the 10 %
  // margin accepts files from 144000 to 176000 bytes.
  const double realRate = FileSize(path) * 8.0 / seconds;
  EXPECT_NEAR(realRate, rate, 0.10 * rate);
  const auto decoded = Decode(path);
  EXPECT_TRUE(decoded.clean) << decoded.errors;
  // Measured from the decoded samples, independently of the duration the probe reported above.
  const double decodedSeconds = decoded.pcm.size() / double(kCdBytesPerSecond);
  EXPECT_NEAR(decodedSeconds, seconds, kFrameSeconds);
}

// The rates are written out instead of taken from the list, so a rate that drops out of the list
// fails its test instead of quietly going untested.
INSTANTIATE_TEST_SUITE_P(OfferedRates, WmaAtRate,
                         ::testing::Values(24000u, 64000u, 128000u, 192000u, 320000u, 384000u));

TEST(WmaTags, ReadBackUnderThePlayersNames) {
  TempDir dir;
  const std::string path = dir.File("tags.wma");
  const std::vector<std::pair<std::string, std::string>> tags = {{"Title", "Blåbær – \"Song\""},
                                                                 {"Author", "Ünïcode Artist"},
                                                                 {"WM/AlbumTitle", "The Album"},
                                                                 {"Description", "a comment"},
                                                                 {"Rating", "5"},
                                                                 {"Copyright", "(c) 2026"},
                                                                 {"WM/Genre", "Jazz"},
                                                                 {"WM/Year", "1999"}};
  ASSERT_EQ(EncodeFile(path, 128000, GeneratedPcm(1.0), tags), 0);
  const auto fields = Probe(path);
  // Names and text as the probe prints them: quotes come back with a backslash, Author is read
  // back as artist, and WM/Year keeps its own name with the slash turned into an underscore.
  const std::map<std::string, std::string> expected = {
      {"format.tags.title", "Blåbær – \\\"Song\\\""},
      {"format.tags.artist", "Ünïcode Artist"},
      {"format.tags.album", "The Album"},
      {"format.tags.comment", "a comment"},
      {"format.tags.rating", "5"},
      {"format.tags.copyright", "(c) 2026"},
      {"format.tags.genre", "Jazz"},
      {"format.tags.WM_Year", "1999"}};
  for (const auto& [key, value] : expected) {
    auto it = fields.find(key);
    // Has to stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(it, fields.end()) << key;
    EXPECT_EQ(it->second, value) << key;
  }
}

TEST(WmaTags, AreRefusedOnceTheTagsEndedOrDataWasWritten) {
  TempDir dir;
  const std::vector<uint8_t> pcm = GeneratedPcm(0.5);
  // The second round leaves out the call that ends the tags, so there the write alone must close
  // them.
  for (bool endTagsFirst : {true, false}) {
    const std::string path = dir.File(endTagsFirst ? "ended.wma" : "written.wma");
    const HWMENCODE encoder =
        BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 128000, path.c_str());
    ASSERT_NE(encoder, 0u);
    ASSERT_TRUE(BASS_WMA_EncodeSetTag(encoder, "Title", "early"));
    if (endTagsFirst) {
      ASSERT_TRUE(BASS_WMA_EncodeSetTag(encoder, "", ""));
    }
    ASSERT_TRUE(BASS_WMA_EncodeWrite(encoder, pcm.data(), static_cast<DWORD>(pcm.size())));
    EXPECT_FALSE(BASS_WMA_EncodeSetTag(encoder, "WM/Genre", "late"));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    BASS_WMA_EncodeClose(encoder);
    // A refused tag does not spoil the encoder: the file still finishes, with the early title and
    // without the late genre.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
    const auto fields = Probe(path);
    EXPECT_EQ(fields.count("format.tags.genre"), 0u);
    EXPECT_EQ(fields.count("format.tags.title"), 1u);
  }
}

// Odd sizes split samples and frames anywhere; the encoder must see the same samples as with
// whole blocks, so both files decode to the same PCM.
TEST(WmaWrite, OddBlockSizesGiveTheSameAudioAsWholeBlocks) {
  TempDir dir;
  const std::vector<uint8_t> pcm = GeneratedPcm(2.0, 3);
  ASSERT_EQ(EncodeFile(dir.File("whole.wma"), 128000, pcm), 0);
  // The first blocks end at bytes 1, 4, 11 and 8202: inside a sample, on a whole stereo pair,
  // inside a sample again, and between left and right. One round is 28210 bytes, two more than a
  // multiple of four, so the next round cuts at different places.
  ASSERT_EQ(EncodeFile(dir.File("odd.wma"), 128000, pcm, {}, {1, 3, 7, 8191, 2, 20001, 5}), 0);
  const std::vector<uint8_t> whole = Decode(dir.File("whole.wma")).pcm;
  const std::vector<uint8_t> odd = Decode(dir.File("odd.wma")).pcm;
  // Two failed decodes would both be empty and compare equal.
  ASSERT_FALSE(whole.empty());
  EXPECT_NEAR(whole.size() / double(kCdBytesPerSecond), 2.0, kFrameSeconds);
  EXPECT_TRUE(whole == odd);
}

// Expects interleaved 16-bit stereo, low byte first: four bytes a frame, channel 0 in the first
// two and channel 1 in the last two. The cast restores the sign, so bytes F0 D8 make 55536 and
// become -10000. Less than one frame gives 0 instead of a division by zero.
double ChannelRms(const std::vector<uint8_t>& pcm, int channel) {
  double sum = 0;
  const size_t frames = pcm.size() / 4;
  for (size_t f = 0; f < frames; ++f) {
    const auto v =
        static_cast<int16_t>(pcm[f * 4 + channel * 2] | (pcm[f * 4 + channel * 2 + 1] << 8));
    sum += double(v) * v;
  }
  return frames ? std::sqrt(sum / frames) : 0;
}

TEST(WmaWrite, KeepsLeftAndRightApart) {
  TempDir dir;
  std::vector<uint8_t> pcm(kCdBytesPerSecond, 0);  // one second: a tone on the left only
  // Writes only the first two bytes of each frame; the right channel keeps the zeros from the
  // constructor.
  for (size_t f = 0; f < pcm.size() / 4; ++f) {
    const auto v = static_cast<int16_t>(10000 * std::sin(f * 2 * M_PI * 440 / 44100));
    pcm[f * 4] = static_cast<uint8_t>(v & 0xFF);
    pcm[f * 4 + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
  ASSERT_EQ(EncodeFile(dir.File("left.wma"), 192000, pcm), 0);
  const std::vector<uint8_t> decoded = Decode(dir.File("left.wma")).pcm;
  ASSERT_FALSE(decoded.empty());
  const double left = ChannelRms(decoded, 0), right = ChannelRms(decoded, 1);
  EXPECT_GT(left, 5000);  // a sine of amplitude 10000 has an RMS of about 7071
  // The codec is lossy, so the right side need not be exactly silent. With the left near 7071, it
  // has to stay below about 354.
  EXPECT_LT(right, left / 20);
}

TEST(WmaFile, PathWithBlanksQuotesAndNonAsciiLetters) {
  TempDir dir;
  // Characters a shell would split, expand or take as an option; the path has to be used exactly
  // as given.
  const std::string folder = dir.File("Rïpped Àudio \"q\" 'x' $HOME; -a");
  // The folder must exist first, as the encoder refuses a path whose folder is missing.
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/TRACK3 – ñ: x.WMA";
  ASSERT_EQ(EncodeFile(path, 128000, GeneratedPcm(1.0)), 0);
  EXPECT_GT(FileSize(path), 0);
  EXPECT_NEAR(ProbedDuration(Probe(path)), 1.0, kFrameSeconds);
}

TEST(WmaFile, ClosedWithoutDataIsStillAValidFile) {
  TempDir dir;
  ASSERT_EQ(EncodeFile(dir.File("empty.wma"), 128000, {}), 0);
  EXPECT_EQ(Probe(dir.File("empty.wma")).at("streams.stream.0.codec_name"), "wmav2");
}

TEST(WmaFile, UncreatableFileIsRefused) {
  TempDir dir;
  // The temporary stream closes at the end of the statement, leaving an ordinary file that the
  // second path below uses as if it were a folder.
  std::ofstream(dir.File("plain")) << "x";
  for (const std::string& path : {dir.File("missing/TRACK1.WMA"), dir.File("plain/TRACK1.WMA")}) {
    EXPECT_EQ(BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 128000, path.c_str()), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CREATE) << path;
  }
  // A null path counts as a bad parameter, not as a file that could not be created.
  EXPECT_EQ(BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 128000, nullptr), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST(WmaFile, UnknownOrClosedHandlesAreRefused) {
  TempDir dir;
  const HWMENCODE encoder =
      BASS_WMA_EncodeOpenFile(44100, BASS_WMA_ENCODE_STANDARD, 128000, dir.File("h.wma").c_str());
  ASSERT_NE(encoder, 0u);
  // Leaves a handle that was valid once, to test beside 0, the value a failed open returns.
  BASS_WMA_EncodeClose(encoder);
  // One whole stereo frame, so the size gives no reason for a refusal.
  const uint8_t block[4] = {};
  for (HWMENCODE handle : {HWMENCODE{0}, encoder}) {
    EXPECT_FALSE(BASS_WMA_EncodeWrite(handle, block, sizeof block));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(BASS_WMA_EncodeSetTag(handle, "Title", "x"));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  }
}

}  // namespace
