/*
 * Turns a read mode into its settings word and back through one shared table, and supplies the rip
 * log's description and re-read count for a mode.
 */
#include "readmode.h"

namespace qm::ripping {

namespace {

struct ModeName {
  ReadMode mode;
  const char* word;
};
// Parsing and writing both walk this table, so a word changed here changes in both; ReadModeText
// and ReadModeRetries have cases of their own.
constexpr ModeName kModes[] = {
    {ReadMode::Secure, "secure"}, {ReadMode::TestCopy, "test-copy"}, {ReadMode::Burst, "burst"}};

}  // namespace

// The match is exact and case-sensitive: "Burst" gives nullopt.
std::optional<ReadMode> ReadModeNamed(const QString& word) {
  for (const ModeName& m : kModes)
    if (word == QLatin1String(m.word)) return m.mode;
  return std::nullopt;
}

QString ReadModeWord(ReadMode mode) {
  for (const ModeName& m : kModes)
    if (m.mode == mode) return QLatin1String(m.word);
  return {};
}

QString ReadModeText(ReadMode mode) {
  switch (mode) {
    case ReadMode::Secure:
      return QStringLiteral(
          "secure (paranoia: verified re-reads; a track with suspicious positions that "
          "AccurateRip does not confirm is read once more)");
    case ReadMode::TestCopy:
      return QStringLiteral(
          "test and copy (each track read twice from a cold start without error correction, "
          "and again until two reads agree)");
    case ReadMode::Burst:
      return QStringLiteral("burst (each sector read once, no error correction)");
  }
  return {};
}

// Only TestCopy uses options.retries; Secure stays at 1 even when that field holds 5.
int ReadModeRetries(const ReadModeOptions& options) {
  switch (options.mode) {
    case ReadMode::Secure: return 1;
    case ReadMode::TestCopy: return options.retries;
    case ReadMode::Burst: return 0;
  }
  return 0;
}

}  // namespace qm::ripping
