// Audio hidden before track 1: found, measured and streamed as a track of its own, on an image
// drive and on the simulated drive, and read by a negative read offset instead of silence.
#include <fstream>

#include "drives_support.h"

namespace qm::test {
namespace {

constexpr uint32_t kHidden = 75;  // one second before track 1's INDEX 01
constexpr size_t kSampleBytes = 4;

std::vector<uint8_t> Stream(DWORD drive, DWORD track) {
  return DecodeTrack(drive, track).pcm;
}

class HiddenTrackTest : public StreamingDriveTest {
 protected:
  // The image as a drive: an image drive, or the simulated drive.
  DWORD Drive(const std::string& cue, bool simulated) {
    if (!simulated) return Add(cue);
    setenv("QUILLMERE_SIMULATED_DRIVE", cue.c_str(), 1);
    BASS_CD_ResetDrives();
    for (DWORD d = 0; BASS_CD_GetDriveDescription(d); ++d)
      if (std::string(BASS_CD_GetDriveDescription(d)) == "QUILLMRE SIMULATED") return d;
    ADD_FAILURE() << "no simulated drive";
    return 0;
  }
};

enum class Area { Audio, Silent, None };

TEST_F(HiddenTrackTest, TheAreaBeforeTrackOneIsHiddenAudioUnlessItIsSilent) {
  for (const bool simulated : {false, true}) {
    for (const Area area : {Area::Audio, Area::Silent, Area::None}) {
      SCOPED_TRACE(std::string(simulated ? "simulated drive, " : "image drive, ") +
                   (area == Area::Audio    ? "audio"
                    : area == Area::Silent ? "silence"
                                           : "no area"));
      FixtureDisc disc = AudioDisc({2, 1});
      if (area != Area::None) disc.tracks[0].pregapSectors = kHidden;
      const FixtureImage image = WriteFixture(m_dir.path(), "hidden", disc);
      std::vector<uint8_t> before = ExpectedPregapPcm(disc, 0);
      if (area == Area::Silent) {
        before.assign(before.size(), 0);
        std::fstream bin(image.dataFiles[0], std::ios::in | std::ios::out | std::ios::binary);
        bin.write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size()));
      }
      const DWORD drive = Drive(image.cuePath, simulated);

      const DWORD length = BASS_CD_GetTrackLength(drive, BASS_CD_TRACK_HIDDEN);
      EXPECT_EQ(length, area == Area::Audio ? kHidden * kSectorBytes : 0u);
      if (area != Area::Audio) {
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);
      }
      // Track 1 is still its own sectors from INDEX 01 on.
      EXPECT_EQ(Stream(drive, 0), ExpectedTrackPcm(disc, 0));
      if (area == Area::None) {
        EXPECT_EQ(BASS_CD_StreamCreate(drive, BASS_CD_TRACK_HIDDEN, BASS_STREAM_DECODE), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CDTRACK);
        continue;
      }
      EXPECT_TRUE(Stream(drive, BASS_CD_TRACK_HIDDEN) == before);

      // A negative offset reads the area's last samples into track 1's start.
      ASSERT_TRUE(BASS_CD_SetOffset(drive, -30));
      const std::vector<uint8_t> shifted = Stream(drive, 0);
      const std::vector<uint8_t> track = ExpectedTrackPcm(disc, 0);
      ASSERT_EQ(shifted.size(), track.size());
      const size_t lead = 30 * kSampleBytes;
      EXPECT_TRUE(std::equal(shifted.begin(), shifted.begin() + lead, before.end() - lead));
      EXPECT_TRUE(std::equal(shifted.begin() + lead, shifted.end(), track.begin()));
      BASS_CD_ResetDrives();
    }
  }
}

}  // namespace
}  // namespace qm::test
