#include "filenametemplate.h"

#include <gtest/gtest.h>

#include "cdtextmetadata.h"

using namespace qm::metadata;

namespace {

DiscMetadata TextDisc() {
  DiscMetadata disc = FromCdText(
      {true, true, true, true},
      {{0, "Live/Studio"}, {1, QString::fromUtf8("Ça va")}, {2, "..hidden. "}, {3, "What?\x01"}},
      {{0, "AC/DC"}, {3, "Guest"}});
  disc.year = {"1980", Source::User};
  return disc;
}

struct NameCase {
  const char* name;
  const char* nameTemplate;
  bool withText;
  int number;
  const char* extension;
  const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class NameTemplateTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTemplateTest, GivesTheSafeName) {
  const NameCase& c = GetParam();
  const DiscMetadata disc = c.withText ? TextDisc() : FromCdText({true, true, true, true}, {}, {});
  FileNamer namer{QString::fromUtf8(c.nameTemplate)};
  EXPECT_EQ(namer.NameFor(disc, c.number, c.extension), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTemplateTest,
    ::testing::Values(
        NameCase{"DefaultWav", kDefaultNameTemplate, true, 1, "WAV", "TRACK1.WAV"},
        NameCase{"DefaultMp3", kDefaultNameTemplate, false, 1, "mp3", "TRACK1.mp3"},
        NameCase{"DefaultTwoDigits", kDefaultNameTemplate, false, 12, "ogg", "TRACK12.ogg"},
        NameCase{"EveryField", "{n}|{nn}|{title}|{artist}|{albumartist}|{album}|{year}", true, 3,
                 "flac", "3_03_What___Guest_AC_DC_Live_Studio_1980.flac"},
        NameCase{"SubFolders", "{albumartist}/{album}/{nn} - {title}", true, 1, "opus",
                 "AC_DC/Live_Studio/01 - Ça va.opus"},
        NameCase{"LeadingDotAndTrailingDotsAndBlanks", "{title}", true, 2, "flac", "_.hidden.flac"},
        NameCase{"ControlCharacters", "{title}", true, 3, "flac", "What__.flac"},
        NameCase{"EmptyTitle", "{nn} {title}", false, 4, "flac", "04 Track 04.flac"},
        NameCase{"UnknownArtistAndAlbum", "{artist}/{album}/{n}", false, 2, "mp3",
                 "Unknown Artist/Unknown Album/2.mp3"},
        NameCase{"EmptyPartFallsBack", "{year}/{n}", false, 2, "mp3", "Track 02/2.mp3"},
        NameCase{"NoEscapeFromTheFolder", "/../{n}", false, 2, "mp3", "Track 02/2.mp3"},
        NameCase{"UnknownFieldKeptAsText", "{n} {foo}", false, 2, "mp3", "2 {foo}.mp3"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(FileNamer, SameNamesGetANumber) {
  const DiscMetadata disc =
      FromCdText({true, true, true}, {{1, "Intro"}, {2, "intro"}, {3, "Intro"}}, {});
  FileNamer namer{"{title}"};
  EXPECT_EQ(namer.NameFor(disc, 1, "flac"), "Intro.flac");
  EXPECT_EQ(namer.NameFor(disc, 2, "flac"), "intro (2).flac");
  EXPECT_EQ(namer.NameFor(disc, 3, "flac"), "Intro (3).flac");
  EXPECT_EQ(namer.NameFor(disc, 1, "mp3"), "Intro.mp3");
}

TEST(FileNamer, LongValuesAreCutOnACharacterBoundary) {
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
  if (c.errorPart) EXPECT_TRUE(error.contains(c.errorPart)) << error.toStdString();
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
