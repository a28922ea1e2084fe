/*
 * Translates engine error codes into text and appends failures to a log file. AppendErrorLog does
 * the whole job: it asks ErrorLogPath for the place, creates the folder, and writes the line
 * ErrorLogLine builds with the text from BassErrorText. The path is worked out and the file opened
 * and closed again on every call, so no handle or state is kept between entries.
 */
#include "errorlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <array>
#include <utility>

#include "rippinglog.h"

namespace qm::ripping {

namespace {

// The numbers have gaps, such as 26 and 28, so the table is searched by code and must not be
// indexed by it.
constexpr std::pair<int32_t, const char*> kErrorTexts[] = {
    {0, "All is OK"},
    {1, "Memory Error"},
    {2, "Can't Open the File"},
    {3, "Can't Find a Free Sound Driver"},
    {4, "The Sample Buffer Was Lost - Please Report This!"},
    {5, "Invalid Handle"},
    {6, "Unsupported Format"},
    {7, "Invalid Playback Position"},
    {8, "BASS_Init Has Not Been Successfully Called"},
    {9, "BASS_Start Has Not Been Successfully Called"},
    {10, "Can't Initialize CD"},
    {11, "BASS_CDInit Has Not Been Successfully Called"},
    {12, "No CD in drive"},
    {13, "Can't Play the Selected CD Track"},
    {14, "Already Initialized"},
    {15, "CD Has No Volume Control"},
    {16, "Not Paused"},
    {17, "Not An Audio Track"},
    {18, "Can't Get a Free Channel"},
    {19, "An Illegal Type Was Specified"},
    {20, "An Illegal Parameter Was Specified"},
    {21, "No 3D Support"},
    {22, "No EAX Support"},
    {23, "Illegal Device Number"},
    {24, "Not Playing"},
    {25, "Illegal Sample Rate"},
    {27, "The Stream is Not a File Stream (WAV/MP3)"},
    {29, "No Hardware Voices Available"},
    {31, "The MOD music has no sequence data"},
    {32, "No Internet connection could be opened"},
    {33, "Couldn't create the file"},
    {34, "Effects are not enabled"},
    {35, "The channel is playing"},
    {37, "The requested data is not available"},
    {38, "The channel is a 'decoding channel'"},
    {-1, "Some Other Mystery Error"},
};

// A relative XDG_STATE_HOME is ignored like an unset one, since it would make the log's place
// depend on the working directory.
QString StateHome() {
  const QString env = qEnvironmentVariable("XDG_STATE_HOME");
  if (!env.isEmpty() && QDir::isAbsolutePath(env)) return env;
  return QDir::homePath() + QStringLiteral("/.local/state");
}

}  // namespace

QString BassErrorText(int32_t code) {
  for (const auto& [number, text] : kErrorTexts) {
    if (number == code) return QString::fromLatin1(text);
  }
  return {};
}

QString ErrorLogPath() {
  // The program's state folder with " Errors.log" appended, beside the folder, not inside it.
  return StateHome() + QStringLiteral("/Quillmere Errors.log");
}

QString ErrorLogLine(const QDateTime& when, int32_t code, const QString& source) {
  // The time is in 24-hour form whatever the locale, while the date follows the system's short
  // format. Code 12 puts "No CD in drive 12" after them; a code without a text, such as 26, leaves
  // two blanks before the number.
  return when.time().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') +
         QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         BassErrorText(code) + QLatin1Char(' ') + QString::number(code) +
         QStringLiteral(" occured when Vellox tried to play/convert: ") + source +
         QStringLiteral("\r\n");
}

bool AppendErrorLog(int32_t code, const QString& source) {
  const QString path = ErrorLogPath();
  // Opening for append creates the file but not its folder. The result is not looked at here,
  // because a folder that could not be made shows up as a failed open.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    qCWarning(lcRipping) << "cannot open the error log" << path << file.errorString();
    return false;
  }
  const QByteArray line = ErrorLogLine(QDateTime::currentDateTime(), code, source).toUtf8();
  // QFile buffers what it is given, so a full disk may only show at the flush; without it the
  // function could return true for a line that never reached the file.
  if (file.write(line) != line.size() || !file.flush()) {
    qCWarning(lcRipping) << "cannot write the error log" << path << file.errorString();
    return false;
  }
  return true;
}

}  // namespace qm::ripping
