// Engine error texts and the conversion error log.
#include "errorlog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "discfixture.h"

namespace qm::ripping {
namespace {

// One row pairs an engine code with the exact text BassErrorText must give for it; ErrorTextTable
// runs its one test body once per row, so a new code needs only a new row.
struct TextCase {
  int32_t code;
  const char* text;
};

class ErrorTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorTextTable, GivesTheCodesText) {
  // GetParam().text is compared with a std::string, so the contents count and not the pointers; a
  // mismatch prints both texts.
  EXPECT_EQ(BassErrorText(GetParam().code).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTextTable,
    ::testing::Values(TextCase{0, "All is OK"}, TextCase{1, "Memory Error"},
                      TextCase{4, "The Sample Buffer Was Lost - Please Report This!"},
                      TextCase{8, "BASS_Init Has Not Been Successfully Called"},
                      TextCase{10, "Can't Initialize CD"}, TextCase{15, "CD Has No Volume Control"},
                      TextCase{25, "Illegal Sample Rate"},
                      TextCase{27, "The Stream is Not a File Stream (WAV/MP3)"},
                      TextCase{33, "Couldn't create the file"},
                      TextCase{38, "The channel is a 'decoding channel'"},
                      TextCase{-1, "Some Other Mystery Error"},
                      // Codes without an entry give the empty text.
                      TextCase{26, ""}, TextCase{28, ""}, TextCase{30, ""}, TextCase{36, ""},
                      TextCase{39, ""}, TextCase{-2, ""}));

struct LineCase {
  int32_t code;
  const char* source;
  // Holds the error text, a blank and the code, as in "Couldn't create the file 33". An empty text
  // leaves just the blank and the code.
  const char* middle;  // between the date and " occured"
};

class LogLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LogLineTable, HasTimeDateTextCodeAndSource) {
  // Hour, minute and second are all below ten, so a missing leading zero in "07:05:03" would show.
  const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 3));
  // The time has a fixed form but the date follows the system locale, so the expected date is
  // formatted the same way and the test holds under any locale.
  const QString date = QLocale::system().toString(QDate(2024, 3, 9), QLocale::ShortFormat);
  const QString expected =
      QStringLiteral("07:05:03 ") + date + ' ' + QString::fromLatin1(GetParam().middle) +
      " occured when Vellox tried to play/convert: " + GetParam().source + "\r\n";
  EXPECT_EQ(ErrorLogLine(when, GetParam().code, GetParam().source).toStdString(),
            expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Codes, LogLineTable,
                         ::testing::Values(LineCase{8, "0",
                                                    "BASS_Init Has Not Been Successfully Called 8"},
                                           LineCase{26, "4", " 26"},  // two blanks in a row
                                           LineCase{-1, "12", "Some Other Mystery Error -1"},
                                           LineCase{33, "2", "Couldn't create the file 33"}));

TEST(ErrorLog, IsAppendedUnderTheStateFolder) {
  test::TempDir dir;
  // The test does not make this nested folder itself, so appending has to work without that
  // preparation.
  const std::string state = dir.File("state/deeper");
  const QByteArray old = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state));
  EXPECT_EQ(ErrorLogPath().toStdString(), state + "/Quillmere Errors.log");
  ASSERT_TRUE(AppendErrorLog(13, QStringLiteral("3")));
  ASSERT_TRUE(AppendErrorLog(26, QStringLiteral("4")));
  // The reading below spells out the full path, so it no longer depends on the variable.
  qputenv("XDG_STATE_HOME", old);
  QFile log(QString::fromStdString(state + "/Quillmere Errors.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = log.readAll().split('\n');
  // Splitting at LF leaves the CR on each line and one empty piece after the last LF, hence three
  // pieces.
  ASSERT_EQ(lines.size(), 3);  // two lines, each ended by CR LF
  // Only the end is compared, because the front holds the time of the append.
  EXPECT_TRUE(
      lines[0].endsWith("Can't Play the Selected CD Track 13 occured when Vellox tried to "
                        "play/convert: 3\r"));
  EXPECT_TRUE(lines[1].endsWith("  26 occured when Vellox tried to play/convert: 4\r"));
  EXPECT_TRUE(lines[2].isEmpty());
}

TEST(ErrorLog, DefaultsToTheLocalStateFolder) {
  const QByteArray old = qgetenv("XDG_STATE_HOME");
  qunsetenv("XDG_STATE_HOME");
  const QString path = ErrorLogPath();
  // The path is already held in a string, so the variable goes back before the check. Only the
  // path's end is compared because the home folder differs per user.
  qputenv("XDG_STATE_HOME", old);
  EXPECT_TRUE(path.endsWith(QStringLiteral("/.local/state/Quillmere Errors.log")))
      << path.toStdString();
}

}  // namespace
}  // namespace qm::ripping
