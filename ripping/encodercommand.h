// The external encoders' command lines: the text form the program documents and logs, and the
// argument vector it actually starts (never through a shell).
#pragma once

#include <QString>
#include <QStringList>

namespace qm::ripping {

// The argument vector for a format code ("MP3C", "MP3V", "OGGC", "OGGV"): the bare program
// name ("lame", "oggenc") and its arguments, bitrate and outfile inserted unchanged. Empty for an
// unknown code.
QStringList EncoderArguments(const QString& formatCode, const QString& bitrate,
                             const QString& outfile);

// The same command as one line, with the encoders' ".exe" names and the output path in double
// quotes, e.g. lame.exe -b 128 - "/music/TRACK1.mp3". Empty for an unknown code.
QString EncoderCommandLine(const QString& formatCode, const QString& bitrate,
                           const QString& outfile);

// Splits a command line at blanks; a double-quoted run keeps its blanks and loses its quotes. A
// program name ending in ".exe" loses that ending.
QStringList SplitCommandLine(const QString& commandLine);

// The encoder program's path: the program's own folder first, then PATH. Empty when missing.
QString FindEncoderProgram(const QString& program);

// The Debian package that provides an encoder program.
QString EncoderPackage(const QString& program);

}  // namespace qm::ripping
