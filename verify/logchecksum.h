// The rip log's own checksum: its last line, "Log checksum: " and the SHA-256 (lowercase hex) of
// every byte before that line, so that a log changed after the rip can be told from one that
// was not.
#pragma once

#include <QByteArray>
#include <QString>

namespace qm::verify {

inline constexpr char kLogChecksumLabel[] = "Log checksum: ";

// The text with its checksum line added (the text ends with a line end).
QString WithLogChecksum(const QString& text);

enum class LogChecksum {
  Holds,    // the last line's checksum is that of the bytes before it
  Broken,   // it is not: a byte of the log was changed
  Missing,  // the log has no checksum line at its end
};

// Checks a log's bytes as read from its file.
LogChecksum CheckLogChecksum(const QByteArray& bytes);

}  // namespace qm::verify
