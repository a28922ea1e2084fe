// The encoders' command lines and argument vectors.
#include "encodercommand.h"

#include <gtest/gtest.h>

#include <QDir>

#include "discfixture.h"
#include "trackloop.h"

namespace qm::ripping {
namespace {

// Converts to UTF-8 std::string, the type of the expected vectors, so that a mismatch prints as
// readable text.
std::vector<std::string> Std(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}

// One encoder setting with both forms of its command. The name serves twice: as the expected
// result of EncoderCodeName and as the suffix of the test's name. The text form says "lame.exe"
// where the vector says "lame".
struct CommandCase {
  const char* name;
  EncoderCode code;
  int kbps;
  const char* outfile;
  const char* line;  // the command text as the program documents it
  std::vector<std::string> argv;
};

class CommandTable : public ::testing::TestWithParam<CommandCase> {};

// Checks the text and the vector each against the table and then against each other, so neither
// form can change alone.
TEST_P(CommandTable, TextAndVectorAgree) {
  const CommandCase& c = GetParam();
  const QString out = QString::fromUtf8(c.outfile);
  EXPECT_EQ(EncoderCodeName(c.code).toStdString(), c.name);
  EXPECT_EQ(EncoderCommandLine(c.code, c.kbps, out).toStdString(), c.line);
  EXPECT_EQ(Std(EncoderArguments(c.code, c.kbps, out)), c.argv);
  // The documented text, split at its blanks, names the same arguments.
  EXPECT_EQ(Std(SplitCommandLine(QString::fromUtf8(c.line))), c.argv);
}

// One row for each encoder code, with a different bitrate in each. The first path holds a blank
// and the last one letters outside ASCII, so quoting and UTF-8 are covered too.
INSTANTIATE_TEST_SUITE_P(
    Formats, CommandTable,
    ::testing::Values(CommandCase{"MP3C",
                                  EncoderCode::Mp3Cbr,
                                  128,
                                  "/music/Ripped Audio/TRACK1.mp3",
                                  "lame.exe -b 128 - \"/music/Ripped Audio/TRACK1.mp3\"",
                                  {"lame", "-b", "128", "-", "/music/Ripped Audio/TRACK1.mp3"}},
                      CommandCase{"MP3V",
                                  EncoderCode::Mp3Vbr,
                                  160,
                                  "/m/TRACK2.mp3",
                                  "lame.exe --abr 160 - \"/m/TRACK2.mp3\"",
                                  {"lame", "--abr", "160", "-", "/m/TRACK2.mp3"}},
                      CommandCase{"OGGC",
                                  EncoderCode::OggCbr,
                                  320,
                                  "/m/TRACK3.ogg",
                                  "oggenc.exe --managed -b 320 -  -o \"/m/TRACK3.ogg\"",
                                  {"oggenc", "--managed", "-b", "320", "-", "-o", "/m/TRACK3.ogg"}},
                      CommandCase{"OGGV",
                                  EncoderCode::OggVbr,
                                  64,
                                  "/m/Ünï cødé/TRACK4.ogg",
                                  "oggenc.exe -b 64 -  -o \"/m/Ünï cødé/TRACK4.ogg\"",
                                  {"oggenc", "-b", "64", "-", "-o", "/m/Ünï cødé/TRACK4.ogg"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncoderArguments, PathsPassUnchangedWhateverTheyHold) {
  // Quotes, a shell substitution, a semicolon and something like an option, all in one path. In a
  // vector the path is a single argument, so it needs no quoting and must come out unchanged.
  const QString out = QStringLiteral("/m/a \"quoted\" $(x); -rf/TRACK1.mp3");
  const QStringList args = EncoderArguments(EncoderCode::Mp3Cbr, 128, out);
  // Program, -b, 128, - and the path. The count shows that the blanks in the path did not split
  // it.
  ASSERT_EQ(args.size(), 5);
  EXPECT_EQ(args.last(), out);
}

TEST(EncoderArguments, UnknownCodeGivesNothing) {
  // A value that matches none of the codes in the table. All three functions must answer with
  // something empty and not fall back to some encoder.
  const auto unknown = static_cast<EncoderCode>(42);
  EXPECT_TRUE(EncoderArguments(unknown, 1, "x").isEmpty());
  EXPECT_TRUE(EncoderCommandLine(unknown, 1, "x").isEmpty());
  EXPECT_TRUE(EncoderCodeName(unknown).isEmpty());
}

struct EncoderChoiceCase {
  const char* name;
  OutputFormat format;
  bool cbr;
  // Empty for a format that no external encoder handles, as for WAV and WMA below.
  std::optional<EncoderCode> code;
};

class EncoderChoice : public ::testing::TestWithParam<EncoderChoiceCase> {};

TEST_P(EncoderChoice, EachFormatAndModeHasItsEncoder) {
  EXPECT_EQ(EncoderFor(GetParam().format, GetParam().cbr), GetParam().code);
}

// MP3 and Ogg follow the constant-rate switch. The iPod preset appears with both settings and
// gives Mp3Cbr each time, because the switch must not affect it.
INSTANTIATE_TEST_SUITE_P(
    Formats, EncoderChoice,
    ::testing::Values(EncoderChoiceCase{"ipod", OutputFormat::IPodDefault, true,
                                        EncoderCode::Mp3Cbr},
                      EncoderChoiceCase{"ipod_vbr_ignored", OutputFormat::IPodDefault, false,
                                        EncoderCode::Mp3Cbr},
                      EncoderChoiceCase{"mp3_cbr", OutputFormat::Mp3, true, EncoderCode::Mp3Cbr},
                      EncoderChoiceCase{"mp3_vbr", OutputFormat::Mp3, false, EncoderCode::Mp3Vbr},
                      EncoderChoiceCase{"ogg_cbr", OutputFormat::Ogg, true, EncoderCode::OggCbr},
                      EncoderChoiceCase{"ogg_vbr", OutputFormat::Ogg, false, EncoderCode::OggVbr},
                      EncoderChoiceCase{"wav_has_none", OutputFormat::Wav, true, std::nullopt},
                      EncoderChoiceCase{"wma_has_none", OutputFormat::Wma, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindEncoderProgram, SearchesPathAndReportsMissing) {
  test::TempDir dir;
  const std::string tool = dir.File("fakeenc");
  // A file made by fopen has no execute permission, so the first search below must pass over it
  // although the name matches.
  FILE* f = std::fopen(tool.c_str(), "w");
  std::fputs("#!/bin/sh\n", f);
  std::fclose(f);
  const QByteArray old = qgetenv("PATH");
  // The first folder does not exist, so the search has to carry on to the second entry to find the
  // tool.
  qputenv("PATH", QByteArray::fromStdString("/nonexistent:" + dir.path()));
  const QString notExecutable = FindEncoderProgram(QStringLiteral("fakeenc"));
  // Only the permission changes between the two searches, so it alone explains why the second one
  // succeeds.
  QFile::setPermissions(QString::fromStdString(tool), QFile::ReadOwner | QFile::ExeOwner);
  const QString found = FindEncoderProgram(QStringLiteral("fakeenc"));
  const QString missing = FindEncoderProgram(QStringLiteral("no-such-encoder"));
  // PATH is put back before the checks, so that whatever they report, later tests run with the
  // real one.
  qputenv("PATH", old);
  EXPECT_TRUE(notExecutable.isEmpty());
  EXPECT_EQ(found.toStdString(), tool);
  EXPECT_TRUE(missing.isEmpty());
}

// The package is what a message tells the user to install, and it can differ from the program:
// oggenc comes in vorbis-tools.
TEST(EncoderPackage, NamesTheDebianPackage) {
  EXPECT_EQ(EncoderPackage(QStringLiteral("lame")).toStdString(), "lame");
  EXPECT_EQ(EncoderPackage(QStringLiteral("oggenc")).toStdString(), "vorbis-tools");
}

// Reads the digits at the start of a list entry such as "320 Kbps". Text without a leading number,
// the empty string included, gives 0.
TEST(BitrateValue, ReadsTheLeadingNumber) {
  EXPECT_EQ(BitrateValue(QStringLiteral("320 Kbps")), 320);
  EXPECT_EQ(BitrateValue(QStringLiteral("32 Kbps")), 32);
  EXPECT_EQ(BitrateValue(QString()), 0);
  EXPECT_EQ(BitrateValue(QStringLiteral("Kbps")), 0);
}

}  // namespace
}  // namespace qm::ripping
