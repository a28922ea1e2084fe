/*
 * Turns an encoder code and a bitrate into a command, either as an argument vector for starting
 * the process or as one line of text for the log. Both forms come from the same table row, found
 * by FindCommand, so a new encoder needs a row there and an enumerator. FindEncoderProgram then
 * locates the executable that the vector names, and EncoderEndText puts into words how the
 * finished process ended. Apart from the table nothing is kept between calls.
 */
#include "encodercommand.h"

#include <QFileInfo>
#include <array>

#include "bass.h"
#include "defaults.h"

namespace qm::ripping {

namespace {

// Placeholders that EncoderArguments recognises by their text and replaces; other table arguments
// are passed on as they stand.
constexpr const char* kBitrate = "<bitrate>";
constexpr const char* kOutfile = "<outfile>";

// A row holds the command twice, as arguments and as text pieces, and nothing checks one against
// the other: a changed option has to be changed in both.
struct EncoderCommand {
  EncoderCode code;
  const char* name;
  OutputFormat format;
  bool cbr;
  const char* program;
  // The managed Ogg row fills all six places and so has no closing null; a longer command needs a
  // larger array.
  std::array<const char*, 6> arguments;  // unused places stay null
  // The line's text form: textStart, bitrate, textMiddle, the quoted output path.
  const char* textStart;
  const char* textMiddle;
};

// The lone "-" makes the encoder read the WAVE stream from its standard input.
constexpr EncoderCommand kEncoderCommands[] = {
    {EncoderCode::Mp3Cbr,
     "MP3C",
     OutputFormat::Mp3,
     true,
     "lame",
     {"-b", kBitrate, "-", kOutfile},
     "lame.exe -b ",
     " - "},
    {EncoderCode::Mp3Vbr,
     "MP3V",
     OutputFormat::Mp3,
     false,
     "lame",
     {"--abr", kBitrate, "-", kOutfile},
     "lame.exe --abr ",
     " - "},
    {EncoderCode::OggCbr,
     "OGGC",
     OutputFormat::Ogg,
     true,
     "oggenc",
     {"--managed", "-b", kBitrate, "-", "-o", kOutfile},
     "oggenc.exe --managed -b ",
     " -  -o "},
    {EncoderCode::OggVbr,
     "OGGV",
     OutputFormat::Ogg,
     false,
     "oggenc",
     {"-b", kBitrate, "-", "-o", kOutfile},
     "oggenc.exe -b ",
     " -  -o "},
};

const EncoderCommand* FindCommand(EncoderCode code) {
  for (const EncoderCommand& command : kEncoderCommands) {
    if (command.code == code) return &command;
  }
  return nullptr;
}

bool IsExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

std::optional<EncoderCode> EncoderFor(OutputFormat format, bool cbr) {
  // The iPod's fixed 128 kbit/s MP3 is lame's constant bitrate.
  if (format == OutputFormat::IPodDefault) return EncoderCode::Mp3Cbr;
  // Ogg with cbr false matches the OggVbr row, for example, while Flac matches no row and falls
  // through to the empty result.
  for (const EncoderCommand& command : kEncoderCommands) {
    if (command.format == format && command.cbr == cbr) return command.code;
  }
  return std::nullopt;
}

QString EncoderCodeName(EncoderCode code) {
  const EncoderCommand* command = FindCommand(code);
  return command ? QString::fromLatin1(command->name) : QString();
}

QStringList EncoderArguments(EncoderCode code, int kbps, const QString& outfile) {
  const EncoderCommand* command = FindCommand(code);
  const QString bitrate = QString::number(kbps);
  if (!command) return {};
  QStringList args{QString::fromLatin1(command->program)};
  for (const char* argument : command->arguments) {
    // A null place ends a shorter row: the lame rows stop after four arguments.
    if (!argument) break;
    const QLatin1String text(argument);
    args << (text == QLatin1String(kBitrate)   ? bitrate
             : text == QLatin1String(kOutfile) ? outfile
                                               : QString(text));
  }
  return args;
}

QString EncoderCommandLine(EncoderCode code, int kbps, const QString& outfile) {
  const EncoderCommand* command = FindCommand(code);
  if (!command) return {};
  return QLatin1String(command->textStart) + QString::number(kbps) +
         QLatin1String(command->textMiddle) + QLatin1Char('"') + outfile + QLatin1Char('"');
}

// For example, lame.exe -b 128 - "/music/My Song.mp3" gives lame, -b, 128, - and /music/My
// Song.mp3. A quote that is never closed runs to the end of the line.
QStringList SplitCommandLine(const QString& commandLine) {
  QStringList args;
  QString current;
  bool inQuotes = false;
  bool inArgument = false;
  for (const QChar c : commandLine) {
    if (c == QLatin1Char('"')) {
      inQuotes = !inQuotes;
      // Marks an argument even if nothing stands between the quotes, so "" yields an empty
      // argument instead of vanishing.
      inArgument = true;
    } else if (c == QLatin1Char(' ') && !inQuotes) {
      // Only a begun argument is stored, so the two blanks in " -  -o " do not produce an empty
      // one.
      if (inArgument) args << current;
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) args << current;
  if (!args.isEmpty() && args.first().endsWith(QLatin1String(".exe"))) args.first().chop(4);
  return args;
}

QString FindEncoderProgram(const QString& program) {
  const QString own = ProgramFolder() + QLatin1Char('/') + program;
  if (IsExecutableFile(own)) return own;
  // Without skipping empty entries, one of them would make the candidate "/lame", a file in the
  // root folder.
  const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const QString& folder : path) {
    const QString candidate = folder + QLatin1Char('/') + program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

QString EncoderPackage(const QString& program) {
  if (program == QLatin1String("oggenc")) return QStringLiteral("vorbis-tools");
  return program;  // lame comes in the package of its own name
}

QString EncoderEndText(const QString& program) {
  BASS_ENCODE_EXIT exit{};
  if (!BASS_Encode_GetExit(&exit)) return {};
  // The order matters: a process that had to be ended may also report a signal or a status, and
  // this cause has to win over those.
  if (exit.terminated)
    return QStringLiteral("%1 stopped taking its input and was ended").arg(program);
  if (!exit.exited && exit.signal != 0)
    return QStringLiteral("%1 was ended by signal %2").arg(program).arg(exit.signal);
  if (exit.exited && exit.status != 0)
    return QStringLiteral("%1 exited with status %2").arg(program).arg(exit.status);
  // Reached only when neither a signal nor a non-zero status explained the end, so an encoder that
  // exited with 0 but left input unread is still reported.
  if (!exit.tookAll) return QStringLiteral("%1 stopped reading its input").arg(program);
  return {};
}

}  // namespace qm::ripping
