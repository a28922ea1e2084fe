// Playing streams through the silent output: real-time positions, pause, stop, seeking,
// attributes and syncs.
#include "streams_testing.h"

namespace qm::test {
namespace {

constexpr DWORD kPlay = 0x50000;
constexpr DWORD kOnce = BASS_SYNC_ONETIME;

class PlaybackTest : public StreamTest {
 protected:
  // A playing stream of a new disc with one track of the given length.
  HSTREAM Play(double seconds, DWORD* drive = nullptr) {
    // Every call adds a new disc and drive, so a test that opens its tray disturbs no other
    // stream.
    const DWORD d = AddDisc(AudioDisc({seconds}));
    if (drive) *drive = d;
    const HSTREAM stream = BASS_CD_StreamCreate(d, 0, kPlay);
    // The ASSERT macros need a function that returns void, so this helper uses EXPECT and still
    // returns the handle.
    EXPECT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_TRUE(BASS_StreamPlay(stream, TRUE, 0));
    return stream;
  }
};

TEST_F(PlaybackTest, PositionAdvancesInRealTime) {
  // Taken before the stream exists, so the elapsed time covers at least all the time it can have
  // played.
  const auto start = std::chrono::steady_clock::now();
  const HSTREAM stream = Play(3.0);
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // The position is read before the clock, so a delay between the two cannot make the stream look
  // too fast.
  const double position = Seconds(BASS_ChannelGetPosition(stream));
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(position, 0.3) << "playing";
  EXPECT_LE(position, elapsed + 0.05) << "never ahead of the clock";
  EXPECT_EQ(BASS_ChannelGetPosition(stream) % 4, 0u) << "whole frames";
}

TEST_F(PlaybackTest, PauseHoldsThePositionAndResumeContinues) {
  const HSTREAM stream = Play(3.0);
  // 176400 bytes are one second, so this waits until 0.2 s have been heard. Pausing at position 0
  // would not tell holding from restarting.
  ASSERT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(stream) > 176400 / 5; }));
  ASSERT_TRUE(BASS_ChannelPause(stream));
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
  const QWORD paused = BASS_ChannelGetPosition(stream);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(BASS_ChannelGetPosition(stream), paused);
  // A second pause fails and must not act as a toggle, so the stream is still paused afterwards.
  EXPECT_FALSE(BASS_ChannelPause(stream)) << "pausing twice";
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PAUSED));

  ASSERT_TRUE(BASS_ChannelResume(stream));
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  EXPECT_GE(BASS_ChannelGetPosition(stream), paused) << "continues, not from the start";
  // Being active is not enough: the position has to move on by another 0.2 s to show that sound is
  // flowing again.
  EXPECT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(stream) > paused + 176400 / 5; }));
  // The stream is playing at this point, so there is no pause to end.
  EXPECT_FALSE(BASS_ChannelResume(stream));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPAUSE);
}

TEST_F(PlaybackTest, StopReleasesTheStream) {
  const HSTREAM stream = Play(3.0);
  // The stream was made to free itself, so stopping it also gives up the handle. From here on
  // calls fail with BASS_ERROR_HANDLE, and even StreamFree finds nothing to free.
  ASSERT_TRUE(BASS_ChannelStop(stream));
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  EXPECT_FALSE(BASS_ChannelPause(stream));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_FALSE(BASS_ChannelSetAttributes(stream, -1, 50, -101));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
  EXPECT_EQ(BASS_ChannelGetPosition(stream), static_cast<QWORD>(-1));
  EXPECT_FALSE(BASS_StreamFree(stream));
}

TEST_F(PlaybackTest, LevelsAreThoseOfThePlayingTrackAndFollowTheVolume) {
  const HSTREAM stream = Play(3.0);
  // The generated tone peaks a little above 6000 on each side.
  DWORD level = 0;
  // Right after the start the level may still be 0 because nothing has been heard yet, so the test
  // waits for the first real value.
  ASSERT_TRUE(WaitUntil([&] {
    level = BASS_ChannelGetLevel(stream);
    return level != 0 && level != static_cast<DWORD>(-1);
  }));
  // The low word holds the left side and the high word the right.
  EXPECT_NEAR(double(level & 0xffff), 6000.0, 300.0);
  EXPECT_NEAR(double(level >> 16), 6000.0, 300.0);

  // Pan 100 silences the left, and half of the tone's 6000 leaves about 3000 on the right.
  ASSERT_TRUE(BASS_ChannelSetAttributes(stream, -1, 50, 100));  // half volume, all right
  // The change may take a moment to be heard. The failure value -1 has all its low bits set, so it
  // cannot end this wait by mistake.
  ASSERT_TRUE(WaitUntil([&] {
    level = BASS_ChannelGetLevel(stream);
    return (level & 0xffff) == 0;
  }));
  EXPECT_NEAR(double(level >> 16), 3000.0, 200.0);

  // A paused stream still has a valid handle, so its error is BASS_ERROR_NOPLAY, while the calls
  // after the stop fail because of the handle.
  ASSERT_TRUE(BASS_ChannelPause(stream));
  EXPECT_EQ(BASS_ChannelGetLevel(stream), static_cast<DWORD>(-1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
  ASSERT_TRUE(BASS_ChannelStop(stream));
  EXPECT_EQ(BASS_ChannelGetLevel(stream), static_cast<DWORD>(-1));
  EXPECT_EQ(BASS_ChannelGetLevel(0), static_cast<DWORD>(-1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST_F(PlaybackTest, EndSyncFiresOnceAndTheStreamIsReleased) {
  const DWORD drive = AddDisc(AudioDisc({0.5}));
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kPlay);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(BASS_StreamPlay(stream, TRUE, 0));
  // The syncs are added to a stream that is already playing, and the track of 0.5 s leaves time
  // for that. The user value 1234 must come back unchanged in the callback.
  const HSYNC end = BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_END, 0, &SyncLog::EndProc, 1234);
  ASSERT_NE(end, 0u);
  ASSERT_NE(BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_CD_ERROR, 0, &SyncLog::ErrorProc, 0), 0u);
  ASSERT_TRUE(WaitUntil([&] { return !SyncLog::Get().Of(BASS_SYNC_END, stream).empty(); }));
  // The release is awaited on its own, because the callback may run before the handle is gone.
  ASSERT_TRUE(WaitUntil([&] { return BASS_StreamGetLength(stream) == static_cast<QWORD>(-1); }))
      << "an auto-free stream goes at its end";
  // Gives a second, unwanted callback time to arrive before the calls are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto calls = SyncLog::Get().Of(BASS_SYNC_END, stream);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sync, end);
  EXPECT_EQ(calls[0].user, 1234u);
  // Callbacks come from another thread than the caller's, so whatever they share with the program
  // needs locking.
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(SyncLog::Get().Of(BASS_SYNC_CD_ERROR, stream).empty());
}

TEST_F(PlaybackTest, StoppedStreamFiresNoSync) {
  const HSTREAM stream = Play(0.3);
  BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_END, 0, &SyncLog::EndProc, 1);
  BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_SLIDE, 0, &SyncLog::SlideProc, 1);
  // The slide takes 100 ms and the track 0.3 s, so both syncs are still due when the stream is
  // stopped.
  ASSERT_TRUE(BASS_ChannelSlideAttributes(stream, -1, 0, -101, 100));
  ASSERT_TRUE(BASS_ChannelStop(stream));
  // Past the track's end and the slide's.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(SyncLog::Get().Of(BASS_SYNC_END, stream).empty());
  EXPECT_TRUE(SyncLog::Get().Of(BASS_SYNC_SLIDE, stream).empty());
}

TEST_F(PlaybackTest, VolumeSlideEndsWithTheSlideSync) {
  const HSTREAM stream = Play(3.0);
  ASSERT_TRUE(BASS_ChannelSetAttributes(stream, -1, 80, -101));
  BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_SLIDE, 0, &SyncLog::SlideProc, 7);
  BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_END, 0, &SyncLog::EndProc, 7);
  ASSERT_TRUE(BASS_ChannelSlideAttributes(stream, -1, 0, -101, 300));
  DWORD volume = 0;
  // Asked at once after a slide of 300 ms has begun, when the volume is still on its way down from
  // 80.
  ASSERT_TRUE(BASS_ChannelGetAttributes(stream, nullptr, &volume, nullptr));
  EXPECT_GT(volume, 0u) << "the slide takes its time";
  ASSERT_TRUE(WaitUntil([&] { return !SyncLog::Get().Of(BASS_SYNC_SLIDE, stream).empty(); }));
  EXPECT_EQ(SyncLog::Get().Of(BASS_SYNC_SLIDE, stream)[0].user, 7u);
  ASSERT_TRUE(BASS_ChannelGetAttributes(stream, nullptr, &volume, nullptr));
  EXPECT_EQ(volume, 0u);
  // Volume 0 is only silence: the stream plays on, and its end sync must not fire because of the
  // slide.
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  EXPECT_TRUE(SyncLog::Get().Of(BASS_SYNC_END, stream).empty());
}

TEST_F(PlaybackTest, OpeningTheTrayFiresOneReadError) {
  DWORD drive = 0;
  const HSTREAM stream = Play(3.0, &drive);
  BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_CD_ERROR, 0, &SyncLog::ErrorProc, 0);
  BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_END, 0, &SyncLog::EndProc, 0);
  // Waits until sound has been heard, so that the tray opens in the middle of playing and the
  // error comes from a later read.
  ASSERT_TRUE(WaitUntil([&] { return BASS_ChannelGetPosition(stream) > 0; }));
  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  ASSERT_TRUE(WaitUntil([&] { return !SyncLog::Get().Of(BASS_SYNC_CD_ERROR, stream).empty(); }));
  // By the time the callback is seen, the stream must already count as stopped.
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  // A drive with its tray open would fail on each further read. The wait shows that playing ended
  // with the first error and that no end sync follows it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(SyncLog::Get().Of(BASS_SYNC_CD_ERROR, stream).size(), 1u);
  EXPECT_TRUE(SyncLog::Get().Of(BASS_SYNC_END, stream).empty());
  BASS_ChannelStop(stream);  // as the program does; harmless on a released stream
  BASS_StreamFree(stream);
}

TEST_F(PlaybackTest, SeeksAndRestarts) {
  const HSTREAM stream = Play(3.0);
  const QWORD length = BASS_StreamGetLength(stream);
  // 3 s at 75 sectors a second are 225 sectors of 2352 bytes, 529200 in all.
  ASSERT_EQ(length, 225u * 2352u);
  // 264602 lies in the middle of a frame, so the seek lands on 264600, which is target - 2.
  const QWORD target = length / 2 + 2;
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, target));
  const QWORD after = BASS_ChannelGetPosition(stream);
  EXPECT_GE(after, target - 2);
  // Playing goes on during the seek, so the position may already be past the target, but by less
  // than half a second.
  EXPECT_LT(after, target - 2 + 176400 / 2);
  EXPECT_EQ(after % 4, 0u);
  ASSERT_TRUE(BASS_StreamPlay(stream, TRUE, 0)) << "flush: from the beginning";
  // A quarter of the track is 0.75 s. Had the stream carried on from the middle, the position
  // would be at least twice that.
  EXPECT_LT(BASS_ChannelGetPosition(stream), length / 4);
  EXPECT_FALSE(BASS_ChannelSetPosition(stream, length + 4));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
}

TEST_F(PlaybackTest, AttributesKeepWhatIsNotGiven) {
  const HSTREAM stream = Play(1.0);
  DWORD freq = 0;
  DWORD volume = 0;
  int pan = 99;
  // -1 for frequency or volume leaves it as it is. Pan uses -101 for this, because -1 is a valid
  // pan.
  ASSERT_TRUE(BASS_ChannelSetAttributes(stream, -1, 55, -101));
  ASSERT_TRUE(BASS_ChannelSetAttributes(stream, -1, -1, -40));
  ASSERT_TRUE(BASS_ChannelGetAttributes(stream, &freq, &volume, &pan));
  EXPECT_EQ(freq, 44100u);
  EXPECT_EQ(volume, 55u);
  EXPECT_EQ(pan, -40);
  const struct {
    int freq, volume, pan;
  } bad[] = {{-1, 101, -101}, {-1, -2, -101}, {-1, -1, 101}, {-1, -1, -102}, {22050, -1, -101}};
  for (const auto& b : bad) {
    EXPECT_FALSE(BASS_ChannelSetAttributes(stream, b.freq, b.volume, b.pan)) << b.volume << b.pan;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  }
  ASSERT_TRUE(BASS_ChannelGetAttributes(stream, &freq, &volume, &pan));
  // The last bad entry is followed by the same values as before the loop, so a call with one bad
  // argument must not apply the others.
  EXPECT_EQ(volume, 55u) << "a refused change changes nothing";
  EXPECT_EQ(pan, -40);
}

TEST_F(PlaybackTest, StopOfTheEnginePausesPlaybackButNotDecoding) {
  DWORD drive = 0;
  const HSTREAM stream = Play(3.0, &drive);
  // A decoding stream on the same drive, to show that BASS_Stop acts on the output and leaves
  // reads by the caller alone.
  const HSTREAM decoding = BASS_CD_StreamCreate(drive, 0, 0x240000);
  ASSERT_NE(decoding, 0u);
  ASSERT_TRUE(BASS_Stop());
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_PAUSED));
  EXPECT_EQ(BASS_ChannelIsActive(decoding), static_cast<DWORD>(BASS_ACTIVE_PLAYING));
  // 20000 bytes are far less than the 3 s track holds, so a full block must come back.
  std::vector<uint8_t> buffer(20000);
  EXPECT_EQ(BASS_ChannelGetData(decoding, buffer.data(), 20000), 20000u);
  // Unlike BASS_Stop, which leaves a paused stream behind, this releases the streams, and the old
  // handle then reads as stopped.
  ASSERT_TRUE(BASS_Free());
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  EXPECT_FALSE(BASS_Stop());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

// The one test on the system's real sound output; skipped where there is none.
TEST(AlsaPlaybackTest, PlaysThroughTheDefaultDevice) {
  // Earlier tests may have left the engine running on the silent output, and the output is chosen
  // at BASS_Init, so the engine has to be freed first.
  BASS_Free();
  unsetenv("QUILLMERE_AUDIO_OUTPUT");
  const bool opened = BASS_Init(1, 44100, 0, nullptr, nullptr);
  // Kept at once, before another engine call can replace it.
  const int error = BASS_ErrorGetCode();
  // Selected again before the skip and the assertion below, because either of them can leave the
  // test early and later tests expect the silent output.
  setenv("QUILLMERE_AUDIO_OUTPUT", "null", 1);
  // A missing device is the one excuse for skipping. Another error from BASS_Init fails the test.
  if (!opened && error == BASS_ERROR_DEVICE) GTEST_SKIP() << "no ALSA default device";
  ASSERT_TRUE(opened) << error;
  TempDir dir;
  const auto image = WriteFixture(dir.path(), "disc", AudioDisc({0.6}));
  const DWORD drive = BASS_CD_AddImage(image.cuePath.c_str());
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kPlay);
  ASSERT_NE(stream, 0u);
  SyncLog::Get().Clear();
  // Set before playing starts here, so the end cannot be missed however quickly the device takes
  // the audio.
  BASS_ChannelSetSync(stream, kOnce | BASS_SYNC_END, 0, &SyncLog::EndProc, 3);
  ASSERT_TRUE(BASS_StreamPlay(stream, TRUE, 0));
  EXPECT_TRUE(WaitUntil([&] { return !SyncLog::Get().Of(BASS_SYNC_END, stream).empty(); }));
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  // This test has no fixture to tidy up after it. The engine and the drives are reset while dir,
  // and with it the image files, still exists.
  BASS_Free();
  BASS_CD_ResetDrives();
}

}  // namespace
}  // namespace qm::test
