// The conversion error log and the texts of the engine's error codes.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace qm::ripping {

// The text of an engine error code; unknown codes give the empty text.
QString BassErrorText(int32_t code);

// "$XDG_STATE_HOME/Quillmere Errors.log" (default ~/.local/state/Quillmere Errors.log).
QString ErrorLogPath();

// One log line: "hh:mm:ss <short date> <text> <code> occured when Vellox tried to
// play/convert: <source>" and CR LF.
QString ErrorLogLine(const QDateTime& when, int32_t code, const QString& source);

// Appends the line for `code` and `source` now; creates the folder. False (with a warning) when
// the log cannot be written.
bool AppendErrorLog(int32_t code, const QString& source);

}  // namespace qm::ripping
