// How a physical drive's tracks are read: the modes a user picks, their names on the command
// line and in the settings, and what the rip log says of each.
#pragma once

#include <QString>
#include <optional>

namespace qm::ripping {

enum class ReadMode {
  Secure,    // error correction; a track with suspicious positions is read once more
  TestCopy,  // each track read twice from a cold start, again until two reads agree
  Burst,     // each sector read once, no error correction
};

struct ReadModeOptions {
  ReadMode mode = ReadMode::Secure;
  int retries = 5;  // test and copy: further reads of a track whose reads disagree, at most
};

inline constexpr int kDefaultRetries = 5;

// "secure", "test-copy", "burst"; empty for another word.
std::optional<ReadMode> ReadModeNamed(const QString& word);
QString ReadModeWord(ReadMode mode);
// The rip log's read-mode line: what the mode does.
QString ReadModeText(ReadMode mode);
// The rip log's retries field: the re-reads of one track the mode allows.
int ReadModeRetries(const ReadModeOptions& options);

}  // namespace qm::ripping
