/*
 * Checks how a track's metadata and a template become a relative file path. A case names one of
 * the small discs built here; the test gives its template to a new FileNamer and compares the
 * whole path NameFor returns, folders and extension included. A FileNamer remembers the names it
 * has given, so the numbering of equal names is tested separately with one namer kept through
 * several calls. The last suite passes templates to CheckNameTemplate, which accepts or refuses
 * them without a disc.
 */
#include "filenametemplate.h"

#include <gtest/gtest.h>

#include "cdtextmetadata.h"

using namespace qm::metadata;

namespace {

// Key 0 holds the album's own title and artist, the other keys are track numbers: EveryField
// expects AC_DC for the album artist and Guest for track 3.
DiscMetadata TextDisc() {
  DiscMetadata disc = FromCdText(
      {true, true, true, true},
      {{0, "Live/Studio"}, {1, QString::fromUtf8("Ça va")}, {2, "..hidden. "}, {3, "What?\x01"}},
      {{0, "AC/DC"}, {3, "Guest"}});
  disc.year = {"1980", Source::User};
  return disc;
}

// Album and album artist made only of dots and blanks, which clean to nothing; track 2's artist
// too.
DiscMetadata DotsDisc() {
  return FromCdText({true, true, true}, {{0, ". . ."}, {1, "One"}, {2, "Two"}},
                    {{0, "..."}, {2, " .. "}});
}

// Texts with the characters that turn the direction of text around.
DiscMetadata BidiDisc() {
  // Each control turns into one underscore, so Al, U+202E, bum gives Al_bum, and the four controls
  // after z in track 2 give four underscores. The .mp3 in that title stays text, and the real
  // extension follows it.
  return FromCdText({true, true},
                    {{0, QString::fromUtf8("Al\u202Ebum")},
                     {1, QString::fromUtf8("a\u202Ab\u202Bc\u202Cd\u202De")},
                     {2, QString::fromUtf8("\u2066x\u2067y\u2068z\u2069\u200E\u200F\u061C.mp3")}},
                    {{0, QString::fromUtf8("\u202EtsitrA")}});
}

enum class Texts { None, CdText, Dots, Bidi };

struct NameCase {
  // Ends up in the test's name, so it must be unique and made of letters, digits or underscores.
  const char* name;
  const char* nameTemplate;
  Texts texts;
  int number;
  const char* extension;
  const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// shown as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class NameTemplateTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTemplateTest, GivesTheSafeName) {
  const NameCase& c = GetParam();
  DiscMetadata disc = FromCdText({true, true, true, true}, {}, {});
  if (c.texts == Texts::CdText) disc = TextDisc();
  if (c.texts == Texts::Dots) disc = DotsDisc();
  if (c.texts == Texts::Bidi) disc = BidiDisc();
  // A new namer for each case, because one that had already given out a name would number the next
  // equal one.
  FileNamer namer{QString::fromUtf8(c.nameTemplate)};
  EXPECT_EQ(namer.NameFor(disc, c.number, c.extension), QString::fromUtf8(c.expected));
}

// A slash in a value becomes an underscore, while one in the template starts a folder. In
// EveryField, What?\x01 gives What__ and the bar after it adds a third underscore. In the hidden
// case the first dot becomes an underscore, and the last dot and blank are dropped.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTemplateTest,
    ::testing::Values(
        NameCase{"DefaultWav", kDefaultNameTemplate, Texts::CdText, 1, "WAV", "TRACK1.WAV"},
        NameCase{"DefaultMp3", kDefaultNameTemplate, Texts::None, 1, "mp3", "TRACK1.mp3"},
        NameCase{"DefaultTwoDigits", kDefaultNameTemplate, Texts::None, 12, "ogg", "TRACK12.ogg"},
        NameCase{"EveryField", "{n}|{nn}|{title}|{artist}|{albumartist}|{album}|{year}",
                 Texts::CdText, 3, "flac", "3_03_What___Guest_AC_DC_Live_Studio_1980.flac"},
        NameCase{"SubFolders", "{albumartist}/{album}/{nn} - {title}", Texts::CdText, 1, "opus",
                 "AC_DC/Live_Studio/01 - Ça va.opus"},
        NameCase{"LeadingDotAndTrailingDotsAndBlanks", "{title}", Texts::CdText, 2, "flac",
                 "_.hidden.flac"},
        NameCase{"ControlCharacters", "{title}", Texts::CdText, 3, "flac", "What__.flac"},
        NameCase{"EmptyTitle", "{nn} {title}", Texts::None, 4, "flac", "04 Track 04.flac"},
        NameCase{"UnknownArtistAndAlbum", "{artist}/{album}/{n}", Texts::None, 2, "mp3",
                 "Unknown Artist/Unknown Album/2.mp3"},
        // A folder never gets a track's own name, which would scatter the album.
        NameCase{"EmptyFolderGoes", "{year}/{n}", Texts::None, 2, "mp3", "2.mp3"},
        NameCase{"NoEscapeFromTheFolder", "/../{n}", Texts::None, 2, "mp3", "2.mp3"},
        NameCase{"DotsAreNoAlbum", "{albumartist}/{album}/{nn} {title}", Texts::Dots, 1, "flac",
                 "Unknown Artist/Unknown Album/01 One.flac"},
        NameCase{"DotsAreNoArtist", "{artist}/{album} ({year})/{nn}", Texts::Dots, 2, "flac",
                 "Unknown Artist/Unknown Album ()/02.flac"},
        NameCase{"BidiControlsInFolders", "{albumartist}/{album}/{nn}", Texts::Bidi, 1, "opus",
                 "_tsitrA/Al_bum/01.opus"},
        NameCase{"BidiControlsInNames", "{title}", Texts::Bidi, 1, "opus", "a_b_c_d_e.opus"},
        NameCase{"IsolatesAndMarks", "{title}", Texts::Bidi, 2, "opus", "_x_y_z____.mp3.opus"},
        NameCase{"UnknownFieldKeptAsText", "{n} {foo}", Texts::None, 2, "mp3", "2 {foo}.mp3"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(FileNamer, SameNamesGetANumber) {
  const DiscMetadata disc =
      FromCdText({true, true, true}, {{1, "Intro"}, {2, "intro"}, {3, "Intro"}}, {});
  FileNamer namer{"{title}"};
  EXPECT_EQ(namer.NameFor(disc, 1, "flac"), "Intro.flac");
  // The comparison ignores case, yet the name keeps its own spelling; on a case-insensitive file
  // system Intro and intro would be one file.
  EXPECT_EQ(namer.NameFor(disc, 2, "flac"), "intro (2).flac");
  EXPECT_EQ(namer.NameFor(disc, 3, "flac"), "Intro (3).flac");
  EXPECT_EQ(namer.NameFor(disc, 1, "mp3"), "Intro.mp3");
}

TEST(FileNamer, LongValuesAreCutOnACharacterBoundary) {
  // 150 letters of two UTF-8 bytes make 300 bytes. The 255 allowed include .flac, so at most 125
  // letters fit, and the cut must not split one.
  const DiscMetadata disc = FromCdText({true}, {{1, QString(150, QChar(0x00e9))}}, {});
  const QString name = FileNamer{"{title}"}.NameFor(disc, 1, "flac");
  EXPECT_LE(name.toUtf8().size(), 255);
  EXPECT_TRUE(name.endsWith(QString(QChar(0x00e9)) + ".flac"));
}

struct CheckCase {
  const char* name;
  const char* nameTemplate;
  const char* errorPart;  // nullptr: accepted
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class CheckNameTemplateTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckNameTemplateTest, AcceptsKnownFieldsOnly) {
  const CheckCase& c = GetParam();
  QString error;
  EXPECT_EQ(CheckNameTemplate(c.nameTemplate, &error), c.errorPart == nullptr);
  if (c.errorPart) {
    EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, CheckNameTemplateTest,
    ::testing::Values(CheckCase{"Default", kDefaultNameTemplate, nullptr},
                      CheckCase{"AllFields",
                                "{albumartist}/{album} ({year})/{nn} {artist} - {title}", nullptr},
                      CheckCase{"UnknownField", "{n} {composer}", "{composer}"},
                      CheckCase{"Unclosed", "{n", "\"{\""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
