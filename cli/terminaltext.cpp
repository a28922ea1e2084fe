#include "terminaltext.h"

namespace qm::cli {

namespace {

// The embeddings, overrides and isolates that reorder what follows them on screen.
bool IsBidiControl(char16_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString PrintableText(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    if (c.category() == QChar::Other_Control || IsBidiControl(c.unicode()))
      c = QChar::ReplacementCharacter;
  }
  return out;
}

}  // namespace qm::cli
