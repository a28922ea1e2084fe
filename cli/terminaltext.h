// Texts from a disc or a lookup, made safe to print: they must not drive the terminal.
#pragma once

#include <QString>

namespace qm::cli {

// The text with every control character (C0, DEL, C1) and bidirectional override replaced by
// U+FFFD, so no escape sequence, line break or reordering reaches the terminal.
QString PrintableText(const QString& text);

}  // namespace qm::cli
