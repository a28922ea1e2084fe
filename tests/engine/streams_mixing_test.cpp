// The mixer's arithmetic, a stream's volume and pan, and the silent output's timekeeping.
#include <cstring>

#include "mix.h"
#include "output.h"
#include "stream.h"
#include "streams_testing.h"

namespace qm::test {
namespace {

using engine::Gains;

// A source that is never read: these tests look at a stream's attributes only.
class NoSource : public engine::SectorSource {
 public:
  // Fails if it is ever reached, so a test that read audio by mistake would get an error and no
  // invented samples.
  int Read(uint32_t, uint32_t, uint8_t*, int* error) override {
    *error = BASS_ERROR_NOCD;
    return -1;
  }
};

TEST(StreamGainsTest, VolumeAndPanScaleEachSide) {
  const struct {
    int volume, pan;
    float left, right;
  } cases[] = {
      {100, 0, 1.0f, 1.0f},  {50, 0, 0.5f, 0.5f},  {100, 100, 0.0f, 1.0f}, {100, -100, 1.0f, 0.0f},
      {50, -40, 0.5f, 0.3f}, {80, 25, 0.6f, 0.8f}, {0, 0, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    engine::Stream stream(1, BASS_STREAM_AUTOFREE, std::make_unique<NoSource>(), 10);
    stream.SetAttributes(c.volume, c.pan);
    const Gains gains = stream.CurrentGains(engine::Clock::now());
    EXPECT_FLOAT_EQ(gains.left, c.left) << c.volume << " " << c.pan;
    EXPECT_FLOAT_EQ(gains.right, c.right) << c.volume << " " << c.pan;
  }
}

TEST(StreamGainsTest, SlideMovesLinearlyAndSettingAValueEndsIt) {
  engine::Stream stream(1, BASS_STREAM_AUTOFREE, std::make_unique<NoSource>(), 10);
  // -101 lies outside the pan range and means that the pan stays as it is.
  stream.SetAttributes(80, -101);
  const auto start = engine::Clock::now();
  const uint64_t serial = stream.StartSlide(0, -101, std::chrono::milliseconds(1000));
  // Halfway from 80 to 0 the volume is 40. The slide begins slightly after start was taken, and
  // the tolerance of 0.02 allows for about 25 ms of that.
  EXPECT_NEAR(stream.CurrentGains(start + std::chrono::milliseconds(500)).left, 0.4f, 0.02f);
  EXPECT_FALSE(stream.CompleteSlide(serial, start + std::chrono::milliseconds(500)));
  // The extra 100 ms cover the same small delay, so that the slide is surely over.
  EXPECT_TRUE(stream.CompleteSlide(serial, start + std::chrono::milliseconds(1100)));
  // Little real time has passed since the slide began, so 0 can come only from the completion
  // having fixed the target value.
  EXPECT_FLOAT_EQ(stream.CurrentGains(engine::Clock::now()).left, 0.0f);

  const uint64_t second = stream.StartSlide(100, 50, std::chrono::milliseconds(1000));
  // Setting a value makes the slide's serial out of date. The completion two seconds later would
  // otherwise succeed and put the volume at 100.
  stream.SetAttributes(30, -101);
  EXPECT_FALSE(stream.CompleteSlide(second, engine::Clock::now() + std::chrono::seconds(2)))
      << "a value set by hand ends the slide without its sync";
  int volume = 0;
  int pan = 0;
  stream.GetAttributes(&volume, &pan);
  EXPECT_EQ(volume, 30);
}

// Packs samples as 16-bit little-endian PCM, left and right in turn. For example -2 becomes the
// bytes FE FF.
std::vector<uint8_t> Frames(std::initializer_list<int16_t> samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
  }
  return bytes;
}

TEST(MixTest, StreamsAddUpAndClipAtFullScale) {
  std::vector<int32_t> mix(6, 0);
  const auto a = Frames({1000, -2000, 30000, -30000, 32767, -32768});
  const auto b = Frames({500, 500, 10000, -10000, -1, 1});
  engine::AddScaled(mix, a.data(), a.size(), Gains{1.0f, 1.0f});
  // The right side of the second block is halved: -2000 + 250 = -1750 and -30000 - 5000 = -35000,
  // which clips to -32768. On the left 30000 + 10000 clips to 32767. The sums stay in 32 bits
  // until the end, so clipping happens once, after everything has been added.
  engine::AddScaled(mix, b.data(), b.size(), Gains{1.0f, 0.5f});
  std::vector<int16_t> out(6);
  engine::ClipTo16(mix, out);
  EXPECT_EQ(out, (std::vector<int16_t>{1500, -1750, 32767, -32768, 32766, -32768}));
}

TEST(MixTest, ShortBlockLeavesTheRestUntouched) {
  // Starts at 7 and not 0, to show that samples are added to what is there: 7 + 100 = 107.
  std::vector<int32_t> mix(4, 7);
  const auto a = Frames({100, 200, 300, 400});
  // The size counts bytes, so 4 covers one left and one right sample.
  engine::AddScaled(mix, a.data(), 4, Gains{1.0f, 1.0f});  // one frame of two
  EXPECT_EQ(mix, (std::vector<int32_t>{107, 207, 7, 7}));
}

TEST(MixTest, PeakLevelsAreWhatIsHeardOnEachSide) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frames;
    Gains gains;
    uint32_t left, right;
  };
  const Case cases[] = {
      {"silence", Frames({0, 0, 0, 0}), {1.0f, 1.0f}, 0, 0},
      {"the largest magnitude wins", Frames({1000, -3000, -2000, 500}), {1.0f, 1.0f}, 2000, 3000},
      {"volume and pan scale each side", Frames({10000, 10000}), {0.5f, 0.25f}, 5000, 2500},
      {"full scale is 32768", Frames({-32768, 32767}), {1.0f, 1.0f}, 32768, 32767},
      {"a muted side is 0", Frames({12000, 12000}), {1.0f, 0.0f}, 12000, 0},
  };
  for (const Case& c : cases) {
    // 99 is in none of the expected results, so a side that was not written is noticed even where
    // 0 is expected.
    uint32_t left = 99, right = 99;
    engine::PeakLevels(c.frames.data(), c.frames.size(), c.gains, &left, &right);
    EXPECT_EQ(left, c.left) << c.name;
    EXPECT_EQ(right, c.right) << c.name;
  }
}

TEST(StreamLevelTest, TheLevelIsThatOfTheBlockHeardNow) {
  engine::Stream stream(1, BASS_STREAM_AUTOFREE, std::make_unique<NoSource>(), 100);
  EXPECT_EQ(stream.LevelAt(0), 0u) << "nothing mixed yet";
  // The first argument is the byte position where the block ends, and the block begins where the
  // one before it ended. LevelAt packs the left level into the low 16 bits and the right into the
  // high ones.
  stream.RecordLevel(3528, 100, 200);    // bytes 0 to 3528
  stream.RecordLevel(7056, 3000, 4000);  // 3528 to 7056
  EXPECT_EQ(stream.LevelAt(0), 100u | (200u << 16));
  EXPECT_EQ(stream.LevelAt(3527), 100u | (200u << 16));
  // The end of a block is not part of it: 3527 still gives the first block's level and 3528 the
  // second's.
  EXPECT_EQ(stream.LevelAt(3528), 3000u | (4000u << 16));
  EXPECT_EQ(stream.LevelAt(7056), 0u) << "not mixed yet";
  // After a seek back the newest block that holds the position counts.
  stream.RecordLevel(1000, 7, 8);
  // Byte 500 lies in the first block as well as in the one recorded last, and the later one must
  // win.
  EXPECT_EQ(stream.LevelAt(500), 7u | (8u << 16));
}

TEST(NullOutputTest, ConsumesAudioAtTheSampleRate) {
  auto output = engine::CreateNullOutput();
  int error = BASS_OK;
  ASSERT_TRUE(output->Open(engine::SampleFormat::S16LE, 44100, 2, &error));
  // 882 frames are 20 ms at 44100 Hz, so the 20 writes below make 0.4 s of sound.
  std::vector<int16_t> block(882 * 2);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(output->Write(block.data(), 882));  // 0.4 s
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Spending 0.25 s on 0.4 s of audio means that at most 0.15 s can have been accepted ahead of
  // time.
  EXPECT_GE(took, 0.25) << "writes wait for the audio to be played";
  EXPECT_GT(output->Delay(), 0u);
  EXPECT_LE(output->Delay(), 44100u / 5) << "holds no more than a short buffer";
  output->Flush();
  EXPECT_EQ(output->Delay(), 0u);
  ASSERT_TRUE(output->Write(block.data(), 882));
  output->Pause(true);
  const size_t paused = output->Delay();
  // Longer than the 20 ms block, so the delay would drop to 0 if the clock kept running during the
  // pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(output->Delay(), paused) << "nothing plays while paused";
  output->Pause(false);
  EXPECT_TRUE(WaitUntil([&] { return output->Delay() == 0; }));
}

}  // namespace
}  // namespace qm::test
