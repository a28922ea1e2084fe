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
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ResolveTocFileNames(c.text, "/d"), c.expected);
  // A folder the TOC syntax could not hold unescaped leaves the text as it was.
  EXPECT_EQ(engine::ResolveTocFileNames("FILE \"a.bin\" 0", "/we\"ird"), "FILE \"a.bin\" 0");
}

class TocImage : public DriveTest {};

TEST_F(TocImage, ReadsItsDataFileFromAnotherCurrentDirectory) {
  const FixtureDisc disc = AudioDisc({2.0});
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

}  // namespace
}  // namespace qm::test
