// Read offsets on a disc image: each track's samples shift by the offset, reaching into the
// neighbouring tracks, with silence before the disc's start and past its lead-out.
#include <cstring>

#include "drives_support.h"

namespace qm::test {
namespace {

constexpr size_t kSample = 4;

// The whole disc's audio as one byte run (tracks without pregaps lie back to back).
std::vector<uint8_t> DiscBytes(const FixtureDisc& disc) {
  std::vector<uint8_t> all;
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    const auto pcm = ExpectedTrackPcm(disc, i);
    all.insert(all.end(), pcm.begin(), pcm.end());
  }
  return all;
}

// Track t read at `offset`: the disc's bytes from its start + offset samples, zero outside.
std::vector<uint8_t> Shifted(const FixtureDisc& disc, size_t t, int offset) {
  const std::vector<uint8_t> all = DiscBytes(disc);
  size_t start = 0;
  for (size_t i = 0; i < t; ++i) start += disc.tracks[i].sectors * kSectorBytes;
  const size_t length = disc.tracks[t].sectors * kSectorBytes;
  std::vector<uint8_t> out(length, 0);
  for (size_t b = 0; b < length; ++b) {
    const int64_t at = int64_t(start + b) + int64_t(offset) * int64_t(kSample);
    if (at >= 0 && at < int64_t(all.size())) out[b] = all[at];
  }
  return out;
}

// A track decoded whole, read without trouble.
std::vector<uint8_t> Decode(DWORD drive, DWORD track) {
  DecodedTrack decoded = DecodeTrack(drive, track, 7001 * 4);
  EXPECT_TRUE(decoded.issues.empty());
  return std::move(decoded.pcm);
}

using OffsetTest = StreamingDriveTest;

TEST_F(OffsetTest, TracksShiftByTheOffsetWithSilenceAtTheDiscEnds) {
  const FixtureDisc disc = AudioDisc({1, 0.5, 1});
  const DWORD drive = AddDisc(disc);
  struct Case {
    const char* name;
    int offset;
  } cases[] = {{"plus_6", 6}, {"minus_6", -6}, {"plus_two_sectors", 1200}, {"minus_667", -667}};
  for (const Case& c : cases) {
    ASSERT_TRUE(BASS_CD_SetOffset(drive, c.offset)) << c.name;
    EXPECT_EQ(BASS_CD_GetOffset(drive), c.offset);
    for (DWORD t = 0; t < 3; ++t) {
      const auto got = Decode(drive, t);
      const auto want = Shifted(disc, t, c.offset);
      ASSERT_EQ(got.size(), want.size()) << c.name << " track " << t + 1;
      EXPECT_TRUE(got == want) << c.name << " track " << t + 1;
    }
  }
  // The ends really are silent: +6 leaves the last 6 samples of the last track zero, -6 the
  // first 6 of the first track; the samples next to them are the disc's.
  BASS_CD_SetOffset(drive, 6);
  const auto last = Decode(drive, 2);
  EXPECT_EQ(std::vector<uint8_t>(last.end() - 6 * kSample, last.end()),
            std::vector<uint8_t>(6 * kSample, 0));
  BASS_CD_SetOffset(drive, -6);
  const auto first = Decode(drive, 0);
  EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 6 * kSample),
            std::vector<uint8_t>(6 * kSample, 0));
  const auto original = ExpectedTrackPcm(disc, 0);
  EXPECT_TRUE(std::equal(first.begin() + 6 * kSample, first.end(), original.begin()));
}

TEST_F(OffsetTest, LimitsUnknownDrivesAndReset) {
  const DWORD drive = AddDisc(AudioDisc({1}));
  EXPECT_EQ(BASS_CD_GetOffset(drive), 0);
  EXPECT_FALSE(BASS_CD_SetOffset(drive, BASS_CD_OFFSET_MAX + 1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  EXPECT_TRUE(BASS_CD_SetOffset(drive, -BASS_CD_OFFSET_MAX));
  EXPECT_FALSE(BASS_CD_SetOffset(drive + 1, 6));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  BASS_CD_ResetDrives();
  EXPECT_EQ(BASS_CD_GetOffset(drive), 0);
  EXPECT_EQ(BASS_CD_StreamGetProblems(12345), DWORD(-1));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST_F(OffsetTest, DataTrackReadsAsSilence) {
  FixtureDisc disc = AudioDisc({1, 1});
  disc.tracks[1].data = true;
  const DWORD drive = AddDisc(disc);
  ASSERT_TRUE(BASS_CD_SetOffset(drive, 300));
  const auto got = Decode(drive, 0);
  const auto own = ExpectedTrackPcm(disc, 0);
  ASSERT_EQ(got.size(), own.size());
  EXPECT_TRUE(std::equal(own.begin() + 300 * kSample, own.end(), got.begin()));
  EXPECT_EQ(std::vector<uint8_t>(got.end() - 300 * kSample, got.end()),
            std::vector<uint8_t>(300 * kSample, 0));
}

}  // namespace
}  // namespace qm::test
