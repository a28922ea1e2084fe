// The file names a finished rip's cue sheet gives its tracks, as the log check and the repair
// read them back: quoted names with the escapes the program writes, and what is not a name.
#include "cuefilenames.h"

#include <gtest/gtest.h>

namespace qm::cli {
namespace {

TEST(CueFileNames, QuotedNamesKeepBlanksAndEscapes) {
  struct Case {
    const char* text;
    const char* name;
    bool closed;
  };
  for (const Case& c : {Case{R"("01 - Tide.flac" WAVE)", "01 - Tide.flac", true},
                        Case{R"("say \"hi\".wav" WAVE)", R"(say "hi".wav)", true},
                        Case{R"("back\\slash.wav" WAVE)", R"(back\slash.wav)", true},
                        Case{R"("cut short.wav)", "cut short.wav", false}}) {
    SCOPED_TRACE(c.text);
    const QuotedCueName quoted = ReadQuotedCueName(QString::fromUtf8(c.text));
    EXPECT_EQ(quoted.name, QString::fromUtf8(c.name));
    EXPECT_EQ(quoted.closed, c.closed);
  }
}

TEST(CueFileNames, EachTrackIsInTheFileItsIndex01LiesIn) {
  const QByteArray sheet =
      "\xEF\xBB\xBF"
      "FILE \"one \\\"a\\\".wav\" WAVE\n"
      "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 00 04:00:00\n"
      "FILE bare name.wav WAVE\n    INDEX 01 00:00:00\n";
  const QMap<int, QString> files = CueTrackFiles(sheet);
  EXPECT_EQ(files.value(1), QStringLiteral("one \"a\".wav"));
  EXPECT_EQ(files.value(2), QStringLiteral("bare name.wav"));  // its pregap ends the first file
  EXPECT_EQ(files.size(), 2);
}

}  // namespace
}  // namespace qm::cli
