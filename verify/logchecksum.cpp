/*
 * Seals a log text with a hash line and later checks that line against the bytes before it. Both
 * directions hash UTF-8 bytes, so a log must be saved exactly as WithLogChecksum returns it.
 */
#include "logchecksum.h"

#include <QCryptographicHash>

namespace qm::verify {

namespace {

QByteArray Sha256Hex(QByteArrayView bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace

QString WithLogChecksum(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return text + QLatin1String(kLogChecksumLabel) + QString::fromLatin1(Sha256Hex(bytes)) +
         QLatin1Char('\n');
}

LogChecksum CheckLogChecksum(const QByteArray& bytes) {
  // The last line, with or without its line end; nothing may follow it.
  qsizetype end = bytes.size();
  if (end > 0 && bytes[end - 1] == '\n') --end;
  if (end == 0) return LogChecksum::Missing;
  // With no earlier line end the search gives -1, so start becomes 0 and the hash covers no bytes.
  // A second line end at the close leaves an empty line here, which counts as Missing.
  const qsizetype start = bytes.lastIndexOf('\n', end - 1) + 1;
  const QByteArrayView line(bytes.constData() + start, end - start);
  const QByteArrayView label(kLogChecksumLabel);
  if (!line.startsWith(label)) return LogChecksum::Missing;
  const QByteArrayView stated = line.sliced(label.size());
  const QByteArray actual = Sha256Hex(QByteArrayView(bytes.constData(), start));
  return stated == QByteArrayView(actual) ? LogChecksum::Holds : LogChecksum::Broken;
}

}  // namespace qm::verify
