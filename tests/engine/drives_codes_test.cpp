// The disc's catalog number, the tracks' ISRCs (BASS_CD_GetID) and pregaps
// (BASS_CD_GetTrackPregap), from CUE sheets and cdrdao TOC images; malformed codes never pass.
#include "drives_support.h"

namespace qm::test {
namespace {

using DriveCodesTest = DriveTest;

// The code for an id, or "-" with the error code when there is none.
std::string Code(DWORD drive, DWORD id) {
  const char* code = BASS_CD_GetID(drive, id);
  return code ? std::string(code) : "- " + std::to_string(BASS_ErrorGetCode());
}

std::string Missing(int error) {
  return "- " + std::to_string(error);
}

// Pregaps in sectors, or -1 on error.
std::vector<int64_t> Pregaps(DWORD drive, DWORD tracks) {
  std::vector<int64_t> pregaps;
  for (DWORD t = 0; t < tracks; ++t) {
    const DWORD bytes = BASS_CD_GetTrackPregap(drive, t);
    pregaps.push_back(bytes == kNone ? -1 : int64_t{bytes} / kSectorBytes);
  }
  return pregaps;
}

TEST_F(DriveCodesTest, ADiscWithCatalogIsrcsAndAPregap) {
  FixtureDisc disc = AudioDisc({1, 1, 1});
  disc.catalog = "0724384260927";
  disc.tracks[0].isrc = "GBAYE0000001";
  disc.tracks[1].pregapSectors = 40;
  disc.tracks[2].isrc = "USRC17607839";
  const DWORD drive = AddDisc(disc);
  EXPECT_EQ(Code(drive, BASS_CDID_UPC), "0724384260927");
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 0), "GBAYE0000001");
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 1), Missing(BASS_ERROR_NOTAVAIL));
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 2), "USRC17607839");
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 3), Missing(BASS_ERROR_CDTRACK));
  EXPECT_EQ(Pregaps(drive, 4), (std::vector<int64_t>{0, 40, 0, -1}));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CDTRACK);
  // The pregap is still delivered at the end of the track before it.
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), (75u + 40u) * kSectorBytes);
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 99), Missing(BASS_ERROR_ILLPARAM));
}

TEST_F(DriveCodesTest, ADiscWithoutThemAndADriveWithoutADisc) {
  FixtureDisc disc = AudioDisc({1, 1});
  disc.title = "Album";
  const DWORD drive = AddDisc(disc);
  EXPECT_EQ(Code(drive, BASS_CDID_UPC), Missing(BASS_ERROR_NOTAVAIL));
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 0), Missing(BASS_ERROR_NOTAVAIL));
  EXPECT_EQ(Pregaps(drive, 2), (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);

  ASSERT_TRUE(BASS_CD_Door(drive, BASS_CD_DOOR_OPEN));
  EXPECT_EQ(Code(drive, BASS_CDID_UPC), Missing(BASS_ERROR_NOCD));
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 0), Missing(BASS_ERROR_NOCD));
  EXPECT_EQ(Pregaps(drive, 1), (std::vector<int64_t>{-1}));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  EXPECT_EQ(Code(99, BASS_CDID_UPC), Missing(BASS_ERROR_DEVICE));
}

struct MalformedCase {
  const char* name;
  const char* catalog;
  const char* isrc;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.name;
}

class MalformedCodes : public DriveTest, public ::testing::WithParamInterface<MalformedCase> {};

// The sheet still loads, with its audio; the code is not passed on.
TEST_P(MalformedCodes, AreLeftOutAndTheDiscStillPlays) {
  FixtureDisc disc = AudioDisc({1});
  disc.catalog = GetParam().catalog;
  disc.tracks[0].isrc = GetParam().isrc;
  const DWORD drive = AddDisc(disc);
  ASSERT_TRUE(BASS_CD_IsReady(drive)) << BASS_CD_GetDriveError(drive);
  EXPECT_EQ(Code(drive, BASS_CDID_UPC), Missing(BASS_ERROR_NOTAVAIL));
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC), Missing(BASS_ERROR_NOTAVAIL));
  EXPECT_EQ(ReadTrack(drive, 0), ExpectedTrackPcm(disc, 0));
}

const MalformedCase kMalformed[] = {
    {"LowerCaseIsrc", "", "gbaye0000001"},
    {"ShortIsrc", "", "GBAYE000001"},
    {"LongIsrc", "", "GBAYE00000012"},
    {"IsrcWithPunctuation", "", "GB-YE0000001"},
    {"IsrcWithLettersInItsNumber", "", "GBAYE00A0001"},
    {"IsrcWithDigitsForCountry", "", "12AYE0000001"},
    {"IsrcOfLatin1Letters", "",
     "G\xC9"
     "AYE0000001"},
    {"CatalogOfZeros", "0000000000000", "GBAYE00000012"},
};
INSTANTIATE_TEST_SUITE_P(Codes, MalformedCodes, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// The layout of a ripped-files sheet: each track in its own file, a pregap as INDEX 00 at the end
// of the file before. A PREGAP line declares silence that no file holds and no address counts.
TEST_F(DriveCodesTest, PregapsInThePreviousFileAndPregapLines) {
  FixtureDisc disc = AudioDisc({1, 1, 1, 1});
  disc.layout = FixtureLayout::WavePerTrack;
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", disc);
  EditFile(image.cuePath, "FILE \"disc-02.wav\" WAVE\n  TRACK 02 AUDIO\n",
           "  TRACK 02 AUDIO\n    INDEX 00 00:00:50\nFILE \"disc-02.wav\" WAVE\n");
  EditFile(image.cuePath, "  TRACK 03 AUDIO\n", "  TRACK 03 AUDIO\n    PREGAP 00:01:05\n");
  // An INDEX 00 after its INDEX 01 is no pregap.
  EditFile(image.cuePath, "  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n",
           "  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n    INDEX 00 00:00:30\n");
  const DWORD drive = Add(image.cuePath);
  ASSERT_TRUE(BASS_CD_IsReady(drive)) << BASS_CD_GetDriveError(drive);
  EXPECT_EQ(Pregaps(drive, 4), (std::vector<int64_t>{0, 25, 0, 0}));
  for (DWORD t = 0; t < 4; ++t) EXPECT_EQ(ReadTrack(drive, t), ExpectedTrackPcm(disc, t));
}

TEST_F(DriveCodesTest, ATocImageGivesItsCatalogIsrcsAndPregaps) {
  FixtureDisc disc = AudioDisc({1.0, 2.0});
  disc.layout = FixtureLayout::MotorolaBin;
  WriteFixture(m_dir.path(), "disc", disc);
  WriteText(m_dir.File("disc.toc"),
            "CD_DA\nCATALOG \"0724384260927\"\n\nTRACK AUDIO\nISRC \"GBAYE0000001\"\n"
            "FILE \"disc.bin\" 0 00:01:00\nTRACK AUDIO\nFILE \"disc.bin\" 00:01:00 00:02:00\n"
            "START 00:00:30\n");
  const DWORD drive = Add(m_dir.File("disc.toc"));
  ASSERT_TRUE(BASS_CD_IsReady(drive)) << BASS_CD_GetDriveError(drive);
  EXPECT_EQ(Code(drive, BASS_CDID_UPC), "0724384260927");
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 0), "GBAYE0000001");
  EXPECT_EQ(Code(drive, BASS_CDID_ISRC + 1), Missing(BASS_ERROR_NOTAVAIL));
  EXPECT_EQ(Pregaps(drive, 2), (std::vector<int64_t>{0, 30}));
}

}  // namespace
}  // namespace qm::test
