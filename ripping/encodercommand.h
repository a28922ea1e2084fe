// The external encoders' command lines: the text form the program documents and logs, and the
// argument vector it actually starts (never through a shell).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "outputformat.h"

namespace qm::ripping {

// An external encoder and its bitrate mode.
enum class EncoderCode { Mp3Cbr, Mp3Vbr, OggCbr, OggVbr };

// The encoder that writes `format` in the given bitrate mode; empty for a format written without
// an external encoder.
std::optional<EncoderCode> EncoderFor(OutputFormat format, bool cbr);

// The code's short name as logs show it: "MP3C", "MP3V", "OGGC", "OGGV".
QString EncoderCodeName(EncoderCode code);

// The argument vector: the bare program name ("lame", "oggenc") and its arguments, with the
// bitrate (kbit/s) and outfile inserted unchanged. Empty for a code outside the enumeration.
QStringList EncoderArguments(EncoderCode code, int kbps, const QString& outfile);

// The same command as one line, with the encoders' ".exe" names and the output path in double
// quotes, e.g. lame.exe -b 128 - "/music/TRACK1.mp3". Empty for a code outside the enumeration.
QString EncoderCommandLine(EncoderCode code, int kbps, const QString& outfile);

// Splits a command line at blanks; a double-quoted run keeps its blanks and loses its quotes. A
// program name ending in ".exe" loses that ending.
QStringList SplitCommandLine(const QString& commandLine);

// The encoder program's path: the program's own folder first, then PATH. Empty when missing.
QString FindEncoderProgram(const QString& program);

// How the encoder that the calling thread's last BASS_Encode_Stop finished ended, in words:
// "lame exited with status 1", "oggenc was ended by signal 15"; empty when it ended well or
// nothing is known.
QString EncoderEndText(const QString& program);

// The Debian package that provides an encoder program.
QString EncoderPackage(const QString& program);

}  // namespace qm::ripping
