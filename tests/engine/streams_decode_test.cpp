// Decoding streams: exact PCM of a track, the end of a track, seeking and read errors.
#include <cstring>

#include "cddrive.h"
#include "engine.h"
#include "streams_testing.h"

namespace qm::test {
namespace {

constexpr DWORD kDecode = 0x240000;                // decode + auto-free, as the ripper uses
constexpr DWORD kDecodeKept = BASS_STREAM_DECODE;  // decode, freed by the caller
// What GetData returns on an error. It is distinct from 0, which means that the end was reached.
constexpr DWORD kFailed = static_cast<DWORD>(-1);

class DecodeTest : public StreamTest {};

// Reads the stream to its end in blocks of `block` bytes, as the ripping loop does.
std::vector<uint8_t> ReadAll(HSTREAM stream, DWORD block) {
  std::vector<uint8_t> all;
  std::vector<uint8_t> buffer(block);
  // The state must turn to stopped as soon as the last byte is handed out. If it came one call
  // late, the next read would give 0 and be reported as a failure below.
  while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), block);
    // Neither value moves the stream on, so without the break a stuck stream would keep this loop
    // running for ever.
    if (got == kFailed || got == 0) {
      ADD_FAILURE() << "GetData gave " << got << " while active, error " << BASS_ErrorGetCode();
      break;
    }
    EXPECT_LE(got, block);
    // The last block is usually short, so the count returned decides how much is kept, not the
    // size of the buffer.
    all.insert(all.end(), buffer.begin(), buffer.begin() + got);
  }
  return all;
}

TEST_F(DecodeTest, ReadsExactlyTheTrackPcmWithAnyBlockSize) {
  const FixtureDisc disc = AudioDisc({0.4, 0.7});
  const DWORD drive = AddDisc(disc);
  // Track numbers count from 0, so this is the second track. Data taken from the start of the disc
  // by mistake would not match it.
  const std::vector<uint8_t> expected = ExpectedTrackPcm(disc, 1);
  // 1 and 3 bytes are less than a 4-byte frame, 2351 and 2353 drift across the 2352-byte sector
  // borders, and 0x40000 is more than the whole track of about 0.7 s.
  for (DWORD block : {1u, 3u, 2351u, 2353u, 20000u, 0x40000u}) {
    SCOPED_TRACE(block);
    const HSTREAM stream = BASS_CD_StreamCreate(drive, 1, kDecode);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_StreamGetLength(stream), expected.size());
    const std::vector<uint8_t> got = ReadAll(stream, block);
    ASSERT_EQ(got.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps gtest from printing two vectors of more than 100000 bytes
    // when they differ.
    EXPECT_TRUE(got == expected) << "PCM differs";
    EXPECT_EQ(BASS_ChannelGetPosition(stream), expected.size()) << "readable after the last block";
    EXPECT_EQ(BASS_ChannelGetData(stream, nullptr, 0), 0u);
  }
}

// Reaching the end and being freed are two steps. The read that delivers the last byte leaves a
// stopped stream whose position can still be asked for, and the next read returns 0 and frees the
// handle.
TEST_F(DecodeTest, AutoFreeStreamGoesOnTheCallAfterItsEnd) {
  const DWORD drive = AddDisc(AudioDisc({0.3}));
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecode);
  ASSERT_NE(stream, 0u);
  const QWORD length = BASS_StreamGetLength(stream);
  std::vector<uint8_t> buffer(length);
  // The request is 100 bytes larger than the buffer, which works because a read delivers no more
  // than what is left of the track.
  ASSERT_EQ(BASS_ChannelGetData(stream, buffer.data(), static_cast<DWORD>(length + 100)), length);
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(BASS_ChannelGetPosition(stream), length);
  EXPECT_EQ(BASS_ChannelGetData(stream, buffer.data(), 100), 0u);
  // The read at the end is a success with 0 bytes. The error code must be looked at here, since
  // the next call sets it anew.
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
  EXPECT_EQ(BASS_StreamGetLength(stream), static_cast<QWORD>(-1)) << "freed at its end";
}

// Without the auto-free flag, reads at the end can be repeated and the handle stays valid. The
// successful StreamFree at the close shows that nothing released it earlier.
TEST_F(DecodeTest, KeptStreamStaysAtItsEndUntilFreed) {
  const DWORD drive = AddDisc(AudioDisc({0.3}));
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecodeKept);
  ASSERT_NE(stream, 0u);
  const QWORD length = BASS_StreamGetLength(stream);
  std::vector<uint8_t> buffer(length);
  ASSERT_EQ(BASS_ChannelGetData(stream, buffer.data(), static_cast<DWORD>(length)), length);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(BASS_ChannelGetData(stream, buffer.data(), 100), 0u);
  EXPECT_EQ(BASS_ChannelGetPosition(stream), length);
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  EXPECT_TRUE(BASS_StreamFree(stream));
}

TEST_F(DecodeTest, DescribesSixteenBitStereo) {
  const DWORD drive = AddDisc(AudioDisc({0.2}));
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecode | 0x1);  // unknown bits ignored
  ASSERT_NE(stream, 0u);
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
  EXPECT_EQ(info.freq, 44100u);
  EXPECT_EQ(info.chans, 2u);
  // The mask leaves room for other bits, but both the decode and the auto-free bit must be
  // reported back.
  EXPECT_EQ(info.flags & kDecode, kDecode);
  EXPECT_EQ(info.flags & BASS_SAMPLE_8BITS, 0u) << "samples are 16-bit";
  EXPECT_EQ(info.ctype, static_cast<DWORD>(BASS_CTYPE_STREAM_CD));
  DWORD freq = 0;
  DWORD volume = 0;
  // Starts at a value other than the expected 0, so that the check shows the call wrote it.
  int pan = 5;
  ASSERT_TRUE(BASS_ChannelGetAttributes(stream, &freq, &volume, &pan));
  EXPECT_EQ(freq, 44100u);
  EXPECT_EQ(volume, 100u);
  EXPECT_EQ(pan, 0);
  // 44100 frames of 4 bytes make 176400 bytes a second, and 441000 / 176400 = 2.5.
  EXPECT_FLOAT_EQ(BASS_ChannelBytes2Seconds(stream, 441000), 2.5f);
}

TEST_F(DecodeTest, RefusesTracksThatCannotBeStreamed) {
  FixtureDisc disc = AudioDisc({0.2, 0.2});
  // Track 1 becomes a data track, while track 2 is one past the last of this two-track disc. The
  // two cases must give different errors.
  disc.tracks[1].data = true;
  const DWORD drive = AddDisc(disc);
  const DWORD emptyTray = AddDisc(AudioDisc({0.2}));
  // The drive stays in the list with its tray open, so the failure is about the missing disc and
  // not about an unknown drive.
  ASSERT_TRUE(BASS_CD_Door(emptyTray, BASS_CD_DOOR_OPEN));
  const struct {
    DWORD drive, track;
    int error;
  } cases[] = {
      {drive, 1, BASS_ERROR_NOTAUDIO},
      {drive, 2, BASS_ERROR_CDTRACK},
      {drive + 100, 0, BASS_ERROR_DEVICE},
      {emptyTray, 0, BASS_ERROR_NOCD},
  };
  for (const auto& c : cases) {
    // Decoding and playing streams must be refused alike, with the same error.
    for (DWORD flags : {kDecode, 0x50000u}) {
      EXPECT_EQ(BASS_CD_StreamCreate(c.drive, c.track, flags), 0u) << c.drive << "/" << c.track;
      EXPECT_EQ(BASS_ErrorGetCode(), c.error) << c.drive << "/" << c.track;
    }
  }
}

TEST_F(DecodeTest, SeeksToWholeFrames) {
  const FixtureDisc disc = AudioDisc({0.5});
  const DWORD drive = AddDisc(disc);
  const std::vector<uint8_t> expected = ExpectedTrackPcm(disc, 0);
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecode);
  ASSERT_NE(stream, 0u);
  std::vector<uint8_t> buffer(5000);
  // Moves the stream away from its start first, so that a seek without effect would be noticed.
  ASSERT_EQ(BASS_ChannelGetData(stream, buffer.data(), 5000), 5000u);
  // 50003 falls back to 50000 and 47041 to 47040, while 4 is already a whole frame. The second
  // target lies before the current position, so seeking backwards is covered too.
  for (QWORD target : {QWORD{50003}, QWORD{4}, QWORD{2352 * 20 + 1}}) {
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, target));
    const QWORD frame = target - target % 4;
    EXPECT_EQ(BASS_ChannelGetPosition(stream), frame);
    ASSERT_EQ(BASS_ChannelGetData(stream, buffer.data(), 5000), 5000u);
    EXPECT_EQ(std::memcmp(buffer.data(), expected.data() + frame, 5000), 0) << target;
  }
  // One frame past the end is refused with an error and not moved back to the end.
  EXPECT_FALSE(BASS_ChannelSetPosition(stream, expected.size() + 4));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
}

TEST_F(DecodeTest, DecodingStreamsAreNotPlayed) {
  const DWORD drive = AddDisc(AudioDisc({0.2}));
  const HSTREAM stream = BASS_CD_StreamCreate(drive, 0, kDecode);
  ASSERT_NE(stream, 0u);
  // Play and pause belong to the output, which a decoding stream does not use. Stop is accepted
  // all the same, and for an auto-free stream it also releases the handle.
  EXPECT_FALSE(BASS_StreamPlay(stream, TRUE, 0));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DECODE);
  EXPECT_FALSE(BASS_ChannelPause(stream));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DECODE);
  EXPECT_TRUE(BASS_ChannelStop(stream));
  EXPECT_EQ(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED));
  EXPECT_EQ(BASS_StreamGetLength(stream), static_cast<QWORD>(-1)) << "an auto-free stream goes";
}

// Serves `good` sectors of a known byte, then fails as a drive with its tray opened does.
class FailingSource : public engine::SectorSource {
 public:
  FailingSource(uint32_t good, int code) : m_good(good), m_code(code) {}
  // Returns the number of sectors served, or -1 with *error set. With 40 good sectors, a request
  // for 20 from sector 30 gives 10, and one from sector 40 fails.
  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    if (first >= m_good) {
      if (m_code == BASS_OK) return 0;  // ends early without saying why
      *error = m_code;
      return -1;
    }
    // The subtraction cannot wrap, because first is below m_good here. A request that crosses the
    // border is cut short, and the failure shows at the next call.
    const uint32_t n = std::min(count, m_good - first);
    std::memset(out, 0x5A, static_cast<size_t>(n) * kSectorBytes);
    return static_cast<int>(n);
  }

 private:
  uint32_t m_good;
  int m_code;
};

TEST_F(DecodeTest, ReadErrorsAreReportedAfterTheGoodData) {
  // BASS_OK makes the source return 0 sectors before the promised length, an end without a reason,
  // which has to be reported as an error as well.
  for (int code : {BASS_ERROR_NOCD, BASS_OK}) {
    SCOPED_TRACE(code);
    int error = BASS_OK;
    const HSTREAM stream =
        engine::CreateSourceStream(std::make_unique<FailingSource>(40, code), 100, kDecode,
                                   engine::Engine::Get().InitGeneration(), &error);
    ASSERT_NE(stream, 0u) << error;
    std::vector<uint8_t> buffer(100 * kSectorBytes);
    // Of the 60 sectors asked for, 40 arrive as an ordinary short read. The error is held back
    // until the following call, so that no good data is lost.
    const DWORD got = BASS_ChannelGetData(stream, buffer.data(), 60 * kSectorBytes);
    ASSERT_EQ(got, 40 * kSectorBytes) << "the sectors read before the failure";
    EXPECT_EQ(buffer[got - 1], 0x5A);
    EXPECT_EQ(BASS_ChannelGetData(stream, buffer.data(), 60 * kSectorBytes), kFailed);
    // A source that gives no reason still needs an error code for the caller, so BASS_OK turns
    // into BASS_ERROR_UNKNOWN.
    EXPECT_EQ(BASS_ErrorGetCode(), code == BASS_OK ? BASS_ERROR_UNKNOWN : code);
    // The failed read must not move the position beyond the last byte delivered.
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 40u * kSectorBytes);
    EXPECT_NE(BASS_ChannelIsActive(stream), static_cast<DWORD>(BASS_ACTIVE_STOPPED))
        << "a failed read is not mistaken for the end";
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

}  // namespace
}  // namespace qm::test
