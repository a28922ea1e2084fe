// cdrdao TOC images whose data files are named relative to the TOC's folder.
#include <unistd.h>

#include <filesystem>

#include "drives_support.h"
#include "tocpaths.h"

namespace qm::test {
namespace {

TEST(TocPaths, RelativeNamesGetTheFolderAndOthersStay) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"FILE \"a.bin\" 0", "FILE \"/d/a.bin\" 0"},
      {"AUDIOFILE  \"sub/a.wav\" 0", "AUDIOFILE  \"/d/sub/a.wav\" 0"},
      {"DATAFILE \"x.iso\"", "DATAFILE \"/d/x.iso\""},
      {"FILE \"/abs/a.bin\" 0", "FILE \"/abs/a.bin\" 0"},
      {"CD_DA\nTRACK AUDIO\nSILENCE 00:01:00\n", "CD_DA\nTRACK AUDIO\nSILENCE 00:01:00\n"},
      {"// FILE is a word in a comment\nFILE \"t.bin\" 0\nFILE \"u.bin\" 0",
       "// FILE is a word in a comment\nFILE \"/d/t.bin\" 0\nFILE \"/d/u.bin\" 0"},
      {"// FILE \"in.bin\" 0\nPROFILE \"x\"\nFILE \"a.bin\" 0",
       "// FILE \"in.bin\" 0\nPROFILE \"x\"\nFILE \"/d/a.bin\" 0"},
      {"TITLE \"a \\\" FILE \\\"\" FILE \"b.bin\" 0",
       "TITLE \"a \\\" FILE \\\"\" FILE \"/d/b.bin\" 0"},
      // libcdio refuses SWAP; the reader swaps instead.
      {"FILE \"le.bin\" SWAP 0\nFILE \"x.bin\" SWAPPED",
       "FILE \"/d/le.bin\" 0\nFILE \"/d/x.bin\" SWAPPED"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ResolveTocFileNames(c.text, "/d"), c.expected);
  // A folder the TOC syntax could not hold unescaped leaves the text as it was.
  EXPECT_EQ(engine::ResolveTocFileNames("FILE \"a.bin\" 0", "/we\"ird"), "FILE \"a.bin\" 0");
  // A name of 50 kB (which once overflowed the stack) and a name without its closing quote.
  const std::string longName(50000, 'a');
  EXPECT_EQ(engine::ResolveTocFileNames("FILE \"" + longName + "\" 0", "/d"),
            "FILE \"/d/" + longName + "\" 0");
  EXPECT_EQ(engine::ResolveTocFileNames("FILE \"" + longName, "/d"), "FILE \"" + longName);
}

TEST(TocPaths, EachFileKnowsItsTrackAndByteOrder) {
  const std::string toc =
      "CD_DA\nTRACK AUDIO\nFILE \"be.bin\" 0\nTRACK AUDIO\nAUDIOFILE \"le.bin\" SWAP 0\n"
      "TRACK AUDIO\nFILE \"w.WAV\" 0\nTRACK MODE1\nDATAFILE \"d.iso\"\n";
  const std::vector<engine::TocFileRef> files = engine::ScanTocFiles(toc);
  ASSERT_EQ(files.size(), 4u);
  const struct {
    const char* name;
    size_t track;
    bool data, swap, bigEndian;
  } expected[] = {{"be.bin", 1, false, false, true},
                  {"le.bin", 2, false, true, false},
                  {"w.WAV", 3, false, false, false},
                  {"d.iso", 4, true, false, true}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(files[i].name, expected[i].name);
    EXPECT_EQ(files[i].track, expected[i].track);
    EXPECT_EQ(files[i].data, expected[i].data);
    EXPECT_EQ(files[i].swap, expected[i].swap);
    EXPECT_EQ(engine::TocAudioIsBigEndian(files[i]), expected[i].bigEndian);
  }
}

class TocImage : public DriveTest {};

TEST_F(TocImage, ReadsItsDataFileFromAnotherCurrentDirectory) {
  FixtureDisc disc = AudioDisc({2.0});
  disc.layout = FixtureLayout::MotorolaBin;  // raw TOC audio is big-endian
  WriteFixture(m_dir.path(), "disc", disc);
  WriteText(m_dir.File("disc.toc"), "CD_DA\n\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:02:00\n");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path("/");
  const DWORD drive = Add(m_dir.File("disc.toc"));
  const bool ready = BASS_CD_IsReady(drive);
  const std::vector<uint8_t> pcm = ready ? ReadTrack(drive, 0) : std::vector<uint8_t>{};
  std::filesystem::current_path(previous);
  ASSERT_TRUE(ready);
  EXPECT_EQ(BASS_CD_GetTrackLength(drive, 0), 150u * kSectorBytes);
  EXPECT_EQ(pcm, ExpectedTrackPcm(disc, 0));
}

// A TOC's COPY, PRE_EMPHASIS and FOUR_CHANNEL_AUDIO become the tracks' control bits.
TEST_F(TocImage, TrackFlagsBecomeControlBits) {
  FixtureDisc disc = AudioDisc({1.0, 1.0, 1.0});
  disc.layout = FixtureLayout::MotorolaBin;
  WriteFixture(m_dir.path(), "disc", disc);
  WriteText(m_dir.File("disc.toc"),
            "CD_DA\n\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:01:00\n"
            "TRACK AUDIO\nCOPY\nPRE_EMPHASIS\nFILE \"disc.bin\" 00:01:00 00:01:00\n"
            "TRACK AUDIO\nFOUR_CHANNEL_AUDIO\nFILE \"disc.bin\" 00:02:00 00:01:00\n");
  const DWORD drive = Add(m_dir.File("disc.toc"));
  BASS_CD_TOC toc{};
  ASSERT_TRUE(BASS_CD_GetTOC(drive, BASS_CD_TOC_LBA, &toc)) << BASS_CD_GetDriveError(drive);
  EXPECT_EQ(toc.tracks[0].adrcon & 0x0F, 0);
  EXPECT_EQ(toc.tracks[1].adrcon & 0x0F, BASS_CD_TOC_CON_COPY | BASS_CD_TOC_CON_PRE);
  EXPECT_EQ(toc.tracks[2].adrcon & 0x0F, BASS_CD_TOC_CON_4CH);
}

// A raw audio file is big-endian unless SWAP follows its name; both give the same PCM.
struct ByteOrderCase {
  const char* name;
  FixtureLayout layout;
  const char* fileStatement;
};

class TocByteOrder : public DriveTest, public ::testing::WithParamInterface<ByteOrderCase> {};

TEST_P(TocByteOrder, DeliversLittleEndianPcm) {
  FixtureDisc disc = AudioDisc({1.0, 2.0});
  disc.layout = GetParam().layout;
  WriteFixture(m_dir.path(), "disc", disc);
  std::string statement = GetParam().fileStatement;
  WriteText(m_dir.File("disc.toc"), "CD_DA\n\nTRACK AUDIO\n" + statement + " 0 00:01:00\n" +
                                        "TRACK AUDIO\n" + statement + " 00:01:00 00:02:00\n");
  const DWORD drive = Add(m_dir.File("disc.toc"));
  ASSERT_TRUE(BASS_CD_IsReady(drive)) << BASS_CD_GetDriveError(drive);
  ASSERT_EQ(BASS_CD_GetTracks(drive), 2u);
  EXPECT_EQ(ReadTrack(drive, 0), ExpectedTrackPcm(disc, 0));
  EXPECT_EQ(ReadTrack(drive, 1, 25), ExpectedTrackPcm(disc, 1));
}

const ByteOrderCase kByteOrders[] = {
    {"BigEndianRaw", FixtureLayout::MotorolaBin, "FILE \"disc.bin\""},
    {"LittleEndianRawWithSwap", FixtureLayout::SingleBin, "AUDIOFILE \"disc.bin\" SWAP"},
};

// TOCs that libcdio cannot be trusted with are refused before it reads them; what it refuses
// itself is refused with its words.
TEST_F(TocImage, DamagedTocsAreRefusedWithTheReason) {
  WriteFixture(m_dir.path(), "disc", AudioDisc({1.0}));
  const struct {
    std::string toc;
    std::string reason;
  } cases[] = {
      {"TRACK AUDIO\nDATAFILE \"disc.bin\"\n", "a DATAFILE in audio track 1"},
      {"CD_ROM\nTRACK MODE1\nDATAFILE \"disc.bin\"\nTRACK MODE1_RAW\nFILE \"disc.bin\" 0\n",
       "an audio FILE in data track 2"},
      {std::string("CD_DA\nTRACK\0MODE1\nDATAFILE \"disc.bin\"\n", 38), "line 2: a NUL byte"},
      {"CD_DA\nTRACK AUDIO\n// \"\nDATAFILE \"disc.bin\"\n", "a DATAFILE in audio track 1"},
      {"CD_DA\nTRACK AUDIO\n" + std::string(4001, '/') + "\n",
       "line 3: longer than 4000 characters"},
      // libcdio counts a TRACK without its mode as one more track.
      {"CD_DA\nTRACK\nTRACK AUDIO\nFILE \"disc.bin\" 0\n", "line 2: TRACK without a mode"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 0:0:10\n// TRACK MODE1\nTRACK\r\n"
       "FILE \"disc.bin\" 0:0:10 0:0:10\n",
       "line 5: TRACK without a mode"},
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 0:0:10\nTRACK // AUDIO\n",
       "line 4: TRACK without a mode"},
      // libcdio divides by zero on this one.
      {"SILENCE 00:00:01 TR\x1c"
       "ACK AUDIO\nCD_DA\nSILENCE 00:00:01 TR\x1c"
       "ACK AUDIO\n",
       "libcdio cannot read the image without failing (signal 8)"},
      // What libcdio says of a TOC it refuses is the reason.
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0:0:75\n",
       "libcdio cannot read the image: line 3: invalid MSF string 0:0:75"},
      // libcdio says these in two messages, the first ending in a colon.
      {"CD_DA\nCATALOG\nTRACK AUDIO\nFILE \"disc.bin\" 0\n",
       "libcdio cannot read the image: line 2 after word CATALOG: Expecting 13 digits; nothing "
       "seen."},
      {"CD_DA\nTRACK MODE1_FORM45\nSILENCE 10:0:0\n",
       "libcdio cannot read the image: line 2 after TRACK: 'MODE1_FORM45' not a valid mode."},
      // libcdio takes this one without a word, and places the tracks out of order.
      {"CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 0:0:50\nSTART 0:0:40\nTRACK AUDIO\n"
       "FILE \"disc.bin\" 0 0:0:10\n",
       "libcdio cannot read the image: track 1 starts at sector 40, not before track 2 (0)"}};
  for (const auto& c : cases) {
    WriteText(m_dir.File("disc.toc"), c.toc);
    SCOPED_TRACE(c.reason);
    const DWORD drive = Add(m_dir.File("disc.toc"));
    EXPECT_FALSE(BASS_CD_IsReady(drive));
    EXPECT_EQ(std::string(BASS_CD_GetDriveError(drive)), m_dir.File("disc.toc") + ": " + c.reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TocByteOrder, ::testing::ValuesIn(kByteOrders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::test
