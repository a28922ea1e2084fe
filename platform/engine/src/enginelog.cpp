/*
 * Measures the formatted text first, then writes it behind the prefix into one string, which goes
 * to stderr in a single call.
 */
#include "enginelog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace qm::engine {

void EngineWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line = kEngineLogPrefix;
  if (length > 0) {
    const size_t start = line.size();
    line.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(line.data() + start, static_cast<size_t>(length) + 1, format, again);
    line.resize(start + static_cast<size_t>(length));
  }
  va_end(again);
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

}  // namespace qm::engine
