// Routines shared by the window's subsystems.
#pragma once

#include <QString>
#include <cstdint>

namespace qm {

// "Error in routine : <routine>in module : <module>\r\nError #<number>\r\n<description>", OK
// button, no icon, the program's title as caption.
void ShowRoutineError(const QString& moduleName, const QString& routineName, int32_t number,
                      const QString& description);

// text, then (unless code is -1) "\r\n\r\nError Code : <code>"; critical icon, caption "Error".
void ShowErrorCode(const QString& text, int32_t code);

// The NUL-terminated UTF-8 text at address; null gives the empty text.
QString AnsiPtrToString(const char* address);

// Rounds half to even, as the program's number conversions do.
int64_t RoundHalfEven(double value);

}  // namespace qm
