// Initialisation, freeing and handle rules of the engine.
#include <set>

#include "streams_testing.h"

namespace qm::test {
namespace {

constexpr DWORD kDecode = 0x240000;
constexpr DWORD kPlay = 0x50000;

// Runs with the engine freed and the silent output selected.
class EngineLifecycleTest : public ::testing::Test {
 protected:
  // The engine is one per process and an earlier test may have left it initialised. The result of
  // BASS_Free is ignored, because it fails when there is nothing to free.
  void SetUp() override {
    setenv("QUILLMERE_AUDIO_OUTPUT", "null", 1);
    BASS_Free();
  }
  // Some tests point the output at a missing device, so the silent one is selected again for
  // whatever runs next. The drives are reset while the image files still exist, as m_dir is
  // destroyed after TearDown.
  void TearDown() override {
    BASS_Free();
    setenv("QUILLMERE_AUDIO_OUTPUT", "null", 1);
    BASS_CD_ResetDrives();
  }
  TempDir m_dir;
};

TEST_F(EngineLifecycleTest, InitTwiceFailsWithAlreadyAndFreeTwiceWithInit) {
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  // A success sets the error code back to BASS_OK, so the code tells about the latest call and not
  // about the latest failure.
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
  EXPECT_TRUE(BASS_Free());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_FALSE(BASS_Free());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  // -1 and 1 are both accepted for the default device, and initialising again after a free has to
  // work.
  EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "the default device after a free";
}

TEST_F(EngineLifecycleTest, OnlyTheDefaultDeviceAndNoSoundExist) {
  // The numbers next to the accepted range of -1 to 1, and one further away. A refused device must
  // leave the engine uninitialised, as the volume check after the loop shows.
  for (int device : {-2, 2, 7}) {
    EXPECT_FALSE(BASS_Init(device, 44100, 0, nullptr, nullptr)) << device;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE) << device;
  }
  EXPECT_EQ(BASS_GetVolume(), -1) << "nothing was initialised";
}

// Device 0 opens no output: a missing PCM does not matter to it.
TEST_F(EngineLifecycleTest, NoSoundDeviceNeedsNoOutput) {
  setenv("QUILLMERE_AUDIO_OUTPUT", "quillmere_no_such_pcm", 1);
  EXPECT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  // -1 is what GetVolume gives without an initialised engine, so another value shows that the
  // initialisation took hold.
  EXPECT_NE(BASS_GetVolume(), -1);
  EXPECT_TRUE(BASS_Free());
}

// The output is opened during BASS_Init, so a bad device name is reported there and not at the
// first play.
TEST_F(EngineLifecycleTest, MissingAlsaDeviceFailsWithDevice) {
  setenv("QUILLMERE_AUDIO_OUTPUT", "quillmere_no_such_pcm", 1);
  EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  // A failed initialisation leaves nothing behind. GetVolume sets the error code itself, so
  // BASS_ERROR_DEVICE had to be checked before this call.
  EXPECT_EQ(BASS_GetVolume(), -1);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

TEST_F(EngineLifecycleTest, VolumeIsFullOnceInitialised) {
  EXPECT_EQ(BASS_GetVolume(), -1);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_GetVolume(), 100);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
}

TEST_F(EngineLifecycleTest, FloatDspIsAccepted) {
  // SetUp has freed the engine, so the setting is accepted before any initialisation. The result 0
  // is no failure here, since an unknown option gives -1.
  EXPECT_EQ(BASS_SetConfig(BASS_CONFIG_FLOATDSP, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_EQ(BASS_SetConfig(12345, 1), static_cast<DWORD>(-1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(EngineLifecycleTest, CdStreamNeedsAnInitialisedEngine) {
  const auto image = WriteFixture(m_dir.path(), "disc", AudioDisc({0.2}));
  // Drives do not depend on the engine: an image can be added before BASS_Init, and the same drive
  // number is used again after each initialisation below.
  const DWORD drive = BASS_CD_AddImage(image.cuePath.c_str());
  EXPECT_EQ(BASS_CD_StreamCreate(drive, 0, kDecode), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);

  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  // Left open on purpose, so that BASS_Free has a live stream to release.
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecode);
  EXPECT_NE(stream, 0u);
  ASSERT_TRUE(BASS_Free());
  EXPECT_EQ(BASS_CD_StreamCreate(drive, 0, kPlay), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);

  // The engine has to run again before the old handle is tried, so that the error can be about the
  // handle itself and not about the missing initialisation.
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_StreamGetLength(stream), static_cast<QWORD>(-1)) << "freed with the engine";
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

class HandleTest : public StreamTest {};

// Every call that takes a channel, made on one handle: each must fail with BASS_ERROR_HANDLE.
void ExpectRefused(DWORD handle) {
  SCOPED_TRACE(handle);
  std::vector<uint8_t> buffer(100);
  // The outputs start at 1 so that a refused call that writes to them is noticed at the end.
  DWORD freq = 1;
  DWORD volume = 1;
  int pan = 1;
  BASS_CHANNELINFO info{};
  // Each entry makes one call and tells whether it gave its own failure value: FALSE for most, -1
  // for lengths, positions and data, a negative number for seconds and 0 for a sync. The lambdas
  // hold references to the locals above, so they must run within this function.
  const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
      {"StreamPlay", [&] { return BASS_StreamPlay(handle, TRUE, 0) == FALSE; }},
      {"StreamFree", [&] { return BASS_StreamFree(handle) == FALSE; }},
      {"StreamGetLength", [&] { return BASS_StreamGetLength(handle) == static_cast<QWORD>(-1); }},
      {"ChannelStop", [&] { return BASS_ChannelStop(handle) == FALSE; }},
      {"ChannelPause", [&] { return BASS_ChannelPause(handle) == FALSE; }},
      {"ChannelResume", [&] { return BASS_ChannelResume(handle) == FALSE; }},
      {"SetAttributes", [&] { return BASS_ChannelSetAttributes(handle, -1, 50, -101) == FALSE; }},
      {"GetAttributes",
       [&] { return BASS_ChannelGetAttributes(handle, &freq, &volume, &pan) == FALSE; }},
      {"SlideAttributes",
       [&] { return BASS_ChannelSlideAttributes(handle, -1, 0, -101, 100) == FALSE; }},
      {"GetInfo", [&] { return BASS_ChannelGetInfo(handle, &info) == FALSE; }},
      {"GetPosition", [&] { return BASS_ChannelGetPosition(handle) == static_cast<QWORD>(-1); }},
      {"SetPosition", [&] { return BASS_ChannelSetPosition(handle, 0) == FALSE; }},
      {"Bytes2Seconds", [&] { return BASS_ChannelBytes2Seconds(handle, 176400) < 0; }},
      {"GetData",
       [&] { return BASS_ChannelGetData(handle, buffer.data(), 100) == static_cast<DWORD>(-1); }},
      {"SetSync",
       [&] { return BASS_ChannelSetSync(handle, BASS_SYNC_END, 0, &SyncLog::EndProc, 0) == 0; }},
  };
  for (const auto& [name, call] : calls) {
    EXPECT_TRUE(call()) << name;
    // Has to follow its call directly, because the next engine call replaces the error code.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE) << name;
  }
  // This call has no failure value of its own, so an unknown handle simply counts as stopped.
  EXPECT_EQ(BASS_ChannelIsActive(handle), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(freq, 1u) << "outputs untouched";
}

TEST_F(HandleTest, ZeroAndStaleHandlesAreRefusedWithoutEffect) {
  const DWORD drive = AddDisc(AudioDisc({0.5}));
  const HSTREAM live = BASS_CD_StreamCreate(drive, 0, kDecode);
  // Both streams come from the same drive and track, so a mix-up between the freed one and the
  // live one would show in the live stream's position.
  const HSTREAM freed = BASS_CD_StreamCreate(drive, 0, kPlay);
  ASSERT_NE(live, 0u);
  ASSERT_NE(freed, 0u);
  ASSERT_TRUE(BASS_StreamFree(freed));
  std::vector<uint8_t> before(1000);
  // Puts the live stream at byte 1000, a position that a stray stop, seek or read through a bad
  // handle would change.
  ASSERT_EQ(BASS_ChannelGetData(live, before.data(), 1000), 1000u);

  ExpectRefused(0);
  ExpectRefused(freed);

  EXPECT_EQ(BASS_ChannelGetPosition(live), 1000u) << "the live stream is untouched";
  EXPECT_EQ(BASS_ChannelIsActive(live), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
}

TEST_F(HandleTest, HandlesAreNotReused) {
  const DWORD drive = AddDisc(AudioDisc({0.2}));
  std::set<HSTREAM> seen;
  for (int i = 0; i < 50; ++i) {
    // Playing and decoding streams take turns, because both kinds must draw their handles from one
    // sequence.
    const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, i % 2 ? kPlay : kDecode);
    ASSERT_NE(stream, 0u);
    // The insertion fails for a value already in the set, so a handle given out twice is caught at
    // once.
    EXPECT_TRUE(seen.insert(stream).second) << "handle " << stream << " came back";
    ASSERT_TRUE(BASS_StreamFree(stream));
  }
  // A caller may still hold handles from before the free. If the count began again, such a handle
  // could name a new stream by accident.
  ASSERT_TRUE(BASS_Free());
  ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
  const HSTREAM after = BASS_CD_StreamCreate(drive, 0, kDecode);
  EXPECT_EQ(seen.count(after), 0u) << "a new initialisation starts no new count";
}

}  // namespace
}  // namespace qm::test
