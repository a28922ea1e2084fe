// The CD-TEXT block of BASS_CD_GetID, from CUE sheets, and its text rules.
#include "cdtext.h"
#include "drives_support.h"

namespace qm::test {
namespace {

using namespace std::string_literals;
using DriveCdTextTest = DriveTest;

// Number 0 in a key stands for the disc and tracks count from 1, so tracks[2] gives TITLE3. The
// second track has no text and adds no entry, which leaves a gap in the numbering rather than an
// empty TITLE2.
TEST_F(DriveCdTextTest, BlockHoldsTheDiscThenEachTrack) {
  FixtureDisc disc = AudioDisc({1, 1, 1});
  disc.title = "Album";
  disc.performer = "Artist";
  disc.tracks[0].title = "One";
  disc.tracks[0].performer = "First Singer";
  // The value holds an equals sign itself and comes through unchanged, so an entry has to be split
  // at its first one.
  disc.tracks[2].title = "Three = 3";
  const DWORD drive = AddDisc(disc);
  // The s suffix keeps the NULs inside the literal; as a plain C string it would end after
  // TITLE0=Album. One NUL ends an entry and a further one ends the block.
  EXPECT_EQ(
      CdTextOf(drive),
      "TITLE0=Album\0PERFORMER0=Artist\0TITLE1=One\0PERFORMER1=First Singer\0TITLE3=Three = 3\0\0"s);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
}

TEST_F(DriveCdTextTest, EveryTextFieldOfTheSheet) {
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", AudioDisc({1, 1}));
  std::string sheet = ReadText(image.cuePath);
  // Put ahead of the sheet's first line, these commands stand outside any track and so count for
  // the disc.
  sheet =
      "TITLE \"T\"\nPERFORMER \"P\"\nSONGWRITER \"S\"\nCOMPOSER \"C\"\nARRANGER \"A\"\nMESSAGE "
      "\"M\"\n" +
      sheet;
  // 17 is the length of the TRACK line with its newline, so the text goes in right below it,
  // inside track 2.
  sheet.replace(sheet.find("  TRACK 02 AUDIO\n") + 17, 0,
                "    SONGWRITER \"S2\"\n    COMPOSER \"C2\"\n");
  WriteText(image.cuePath, sheet);
  const DWORD drive = Add(image.cuePath);
  EXPECT_EQ(CdTextOf(drive),
            "TITLE0=T\0PERFORMER0=P\0SONGWRITER0=S\0COMPOSER0=C\0ARRANGER0=A\0MESSAGE0=M\0"
            "SONGWRITER2=S2\0COMPOSER2=C2\0\0"s);
}

TEST_F(DriveCdTextTest, NoneWithoutTextAndNoneWithoutADisc) {
  const DWORD plain = AddDisc(AudioDisc({1}), "plain");
  EXPECT_EQ(BASS_CD_GetID(plain, BASS_CDID_TEXT), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);

  FixtureDisc disc = AudioDisc({1});
  disc.title = "Album";
  const DWORD titled = AddDisc(disc, "titled");
  ASSERT_TRUE(BASS_CD_Door(titled, BASS_CD_DOOR_OPEN));
  // An open tray reports no disc rather than no text; once it is closed the same title is back.
  EXPECT_EQ(BASS_CD_GetID(titled, BASS_CDID_TEXT), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOCD);
  ASSERT_TRUE(BASS_CD_Door(titled, BASS_CD_DOOR_CLOSE));
  EXPECT_EQ(CdTextOf(titled), "TITLE0=Album\0\0"s);

  EXPECT_EQ(BASS_CD_GetID(titled, 2), nullptr);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

// In a quoted text \" is a quote and \\ a backslash, so that a text may end in a backslash; any
// other backslash is itself.
TEST_F(DriveCdTextTest, EscapesInQuotedTextsAreRead) {
  const struct {
    std::string quoted;  // as the sheet writes it, without the quotes
    std::string value;
  } cases[] = {{R"(Album\\)", R"(Album\)"},
               {R"(The \"Quoted\" Band)", R"(The "Quoted" Band)"},
               {R"(a\\\"b\\\\)", R"(a\"b\\)"},
               {R"(C:\Music\new)", R"(C:\Music\new)"},
               {R"(\\)", R"(\)"}};
  const FixtureImage image = WriteFixture(m_dir.path(), "disc", AudioDisc({1}));
  const std::string sheet = ReadText(image.cuePath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    std::string withText = "TITLE \"" + c.quoted + "\"\n" + sheet;
    withText.replace(withText.find("  TRACK 01 AUDIO\n") + 17, 0,
                     "    PERFORMER \"" + c.quoted + "\"\n");
    WriteText(image.cuePath, withText);
    BASS_CD_ResetDrives();
    const DWORD drive = Add(image.cuePath);
    // The NUL is added as a char, since adding the literal "\0" to a std::string would append
    // nothing.
    EXPECT_EQ(CdTextOf(drive), "TITLE0=" + c.value + '\0' + "PERFORMER1=" + c.value + "\0\0"s);
  }
}

TEST_F(DriveCdTextTest, Latin1SheetsGiveUtf8AndUtf8SheetsStayAsTheyAre) {
  FixtureDisc latin = AudioDisc({1});
  // A Latin-1 byte from 0xC0 up becomes 0xC3 and the byte less 0x40: 0xE9 gives C3 A9, 0xFC gives
  // C3 BC.
  latin.title = "Caf\xE9 M\xFCller";
  latin.tracks[0].performer = "\xC5ngstr\xF6m";
  FixtureDisc utf8 = AudioDisc({1});
  utf8.title = "Caf\xC3\xA9 \xE2\x82\xAC";
  const DWORD a = AddDisc(latin, "latin");
  const DWORD b = AddDisc(utf8, "utf8");
  EXPECT_EQ(CdTextOf(a),
            "TITLE0=Caf\xC3\xA9 M\xC3\xBCller\0PERFORMER1=\xC3\x85ngstr\xC3\xB6m\0\0"s);
  EXPECT_EQ(CdTextOf(b), "TITLE0=Caf\xC3\xA9 \xE2\x82\xAC\0\0"s);
}

// Both pointers are fetched before either is read, so a buffer shared between drives would show
// "Second" under blockA. EXPECT_STREQ stops at the first NUL and thus compares the first entry
// only.
TEST_F(DriveCdTextTest, EachDriveKeepsItsOwnBlockUntilItsNextCall) {
  FixtureDisc first = AudioDisc({1});
  first.title = "First";
  FixtureDisc second = AudioDisc({1});
  second.title = "Second";
  const DWORD a = AddDisc(first, "a");
  const DWORD b = AddDisc(second, "b");
  const char* blockA = BASS_CD_GetID(a, BASS_CDID_TEXT);
  const char* blockB = BASS_CD_GetID(b, BASS_CDID_TEXT);
  ASSERT_TRUE(blockA && blockB);
  EXPECT_STREQ(blockA, "TITLE0=First");
  EXPECT_STREQ(blockB, "TITLE0=Second");
}

TEST(CdTextBuilderTest, ValuesAreCutAtLineBreaksAndNuls) {
  qm::engine::CdTextBuilder builder;
  EXPECT_TRUE(builder.Empty());
  // With nothing added the block is wholly empty, without even the closing NUL.
  EXPECT_EQ(builder.Block(), "");
  builder.Add("TITLE", 0, "first line\nsecond");
  builder.Add("PERFORMER", 0, "a\r\nb");
  builder.Add("TITLE", 1, "x\0y"s);
  builder.Add("TITLE", 2, "");
  // The cut comes before the check for emptiness: nothing is left ahead of the line break, so the
  // entry is dropped like the empty one above. A value of blanks alone is dropped too, yet " x "
  // keeps its blanks.
  builder.Add("TITLE", 3, "\nhidden");
  builder.Add("MESSAGE", 3, "   ");
  builder.Add("ARRANGER", 3, " x ");
  builder.Add("GENRE", 12, "Rock");
  EXPECT_FALSE(builder.Empty());
  EXPECT_EQ(builder.Block(),
            "TITLE0=first line\0PERFORMER0=a\0TITLE1=x\0ARRANGER3= x \0GENRE12=Rock\0\0"s);
}

// One invalid sequence makes the whole text Latin-1, converted byte by byte: ED A0 80 becomes C3
// AD, C2 A0, C2 80.
TEST(CdTextUtf8Test, ValidUtf8IsKeptAndAnythingElseIsLatin1) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},  // a four-byte sequence
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {"\xC3", "\xC3\x83"},                          // a sequence cut short
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},              // an overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // a UTF-16 surrogate
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::engine::ToUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qm::test
