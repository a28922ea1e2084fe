// Opening the files of a disc image without trusting them: a FIFO or a device named as a sheet or
// as a data file is refused at once instead of blocking or reading without end.
#pragma once

#include <cstddef>
#include <string>

namespace qm::engine {

// The most a CUE sheet or cdrdao TOC file may hold.
constexpr size_t kMaxSheetBytes = 1 << 20;

// Opens a regular file for reading (close-on-exec, blocking reads); -1 with the reason when it
// cannot be opened or is anything else. Never waits on the file.
int OpenRegularFile(const std::string& path, std::string* why);

// Reads a whole regular file of at most `maxBytes`; false with the reason otherwise.
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string* text, std::string* why);

}  // namespace qm::engine
