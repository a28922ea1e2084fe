#include "encodercommand.h"

#include <QFileInfo>
#include <array>

#include "defaults.h"

namespace qm::ripping {

namespace {

constexpr const char* kBitrate = "<bitrate>";
constexpr const char* kOutfile = "<outfile>";

struct EncoderCommand {
  const char* formatCode;
  const char* program;
  std::array<const char*, 6> arguments;  // unused places stay null
  // The line's text form: textStart, bitrate, textMiddle, the quoted output path.
  const char* textStart;
  const char* textMiddle;
};

// The lone "-" makes the encoder read the WAVE stream from its standard input.
constexpr EncoderCommand kEncoderCommands[] = {
    {"MP3C", "lame", {"-b", kBitrate, "-", kOutfile}, "lame.exe -b ", " - "},
    {"MP3V", "lame", {"--abr", kBitrate, "-", kOutfile}, "lame.exe --abr ", " - "},
    {"OGGC",
     "oggenc",
     {"--managed", "-b", kBitrate, "-", "-o", kOutfile},
     "oggenc.exe --managed -b ",
     " -  -o "},
    {"OGGV", "oggenc", {"-b", kBitrate, "-", "-o", kOutfile}, "oggenc.exe -b ", " -  -o "},
};

const EncoderCommand* FindCommand(const QString& formatCode) {
  for (const EncoderCommand& command : kEncoderCommands) {
    if (formatCode == QLatin1String(command.formatCode)) return &command;
  }
  return nullptr;
}

bool IsExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

QStringList EncoderArguments(const QString& formatCode, const QString& bitrate,
                             const QString& outfile) {
  const EncoderCommand* command = FindCommand(formatCode);
  if (!command) return {};
  QStringList args{QString::fromLatin1(command->program)};
  for (const char* argument : command->arguments) {
    if (!argument) break;
    const QLatin1String text(argument);
    args << (text == QLatin1String(kBitrate)   ? bitrate
             : text == QLatin1String(kOutfile) ? outfile
                                               : QString(text));
  }
  return args;
}

QString EncoderCommandLine(const QString& formatCode, const QString& bitrate,
                           const QString& outfile) {
  const EncoderCommand* command = FindCommand(formatCode);
  if (!command) return {};
  return QLatin1String(command->textStart) + bitrate + QLatin1String(command->textMiddle) +
         QLatin1Char('"') + outfile + QLatin1Char('"');
}

QStringList SplitCommandLine(const QString& commandLine) {
  QStringList args;
  QString current;
  bool inQuotes = false;
  bool inArgument = false;
  for (const QChar c : commandLine) {
    if (c == QLatin1Char('"')) {
      inQuotes = !inQuotes;
      inArgument = true;
    } else if (c == QLatin1Char(' ') && !inQuotes) {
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

}  // namespace qm::ripping
