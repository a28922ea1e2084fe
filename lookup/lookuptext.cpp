/*
 * Cleans and decodes text from servers. Lengths count UTF-16 units, as QString does.
 */
#include "lookuptext.h"

#include <QStringDecoder>

namespace qm::lookup {

namespace {

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString CleanField(const QString& text, const QString& what, QStringList* notes) {
  QString out;
  out.reserve(qMin<qsizetype>(text.size(), kMaxFieldChars + 1));
  // Starting as if after a space drops leading blanks. Tabs and line breaks turn into spaces
  // without a note.
  bool hadControl = false, space = true;
  for (char32_t c : text.toUcs4()) {
    const bool control = IsControl(c);
    hadControl |= control && c != '\t' && c != '\n' && c != '\r';
    if (control || QChar::isSpace(c)) {
      if (!space) out += ' ';
      space = true;
    } else {
      out += QString::fromUcs4(&c, 1);
      space = false;
    }
    // One unit beyond the limit is allowed for a trailing space, which trimmed() removes: 256
    // characters and a space are not a cut.
    if (out.size() > kMaxFieldChars + 1) break;
  }
  out = out.trimmed();
  if (hadControl && notes)
    notes->append(QStringLiteral("control characters removed from %1").arg(what));
  if (out.size() > kMaxFieldChars) {
    out.truncate(kMaxFieldChars);
    // The cut may split a surrogate pair; its lone first half is dropped.
    if (out.back().isHighSurrogate()) out.chop(1);
    out = out.trimmed();
    if (notes)
      notes->append(QStringLiteral("%1 cut to %2 characters").arg(what).arg(kMaxFieldChars));
  }
  return out;
}

QString DecodeCddbText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  // Latin-1 maps each byte to a character, so this cannot fail.
  return QString::fromLatin1(bytes);
}

}  // namespace qm::lookup
