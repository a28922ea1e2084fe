// The engine's own lines on standard error. They all start with one prefix, so that a user reading
// a terminal can tell them from the program's.
#pragma once

namespace qm::engine {

inline constexpr char kEngineLogPrefix[] = "quillmere engine: ";

// Prints one line: the prefix, the formatted text, a newline; in one write, so that lines of
// several threads never mix.
void EngineWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qm::engine
