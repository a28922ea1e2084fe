/*
 * Converts a disc's table of contents to and from the database's text, and derives the database's
 * id for it. The span of audio tracks found by CtdbAudioSpan decides which starts and which end
 * CtdbTocId hashes, while the text form carries every track.
 */
#include "ctdbtoc.h"

#include <QCryptographicHash>
#include <QStringList>

namespace qm::lookup {

namespace {

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

std::optional<CtdbSpan> CtdbAudioSpan(const DiscToc& toc, QString* error) {
  if (!CheckToc(toc, error)) return std::nullopt;
  CtdbSpan span;
  const int count = int(toc.tracks.size());
  while (span.firstIndex < count && toc.tracks[span.firstIndex].data) ++span.firstIndex;
  if (span.firstIndex == count) {
    Fail(error, QStringLiteral("the disc has no audio track"));
    return std::nullopt;
  }
  // The span is the first unbroken run of audio tracks: with tracks audio, audio, data, audio it
  // ends at index 1.
  span.lastIndex = span.firstIndex;
  while (span.lastIndex + 1 < count && !toc.tracks[span.lastIndex + 1].data) ++span.lastIndex;
  span.leadOut = AudioLeadOut(toc, span.lastIndex);
  return span;
}

QString CtdbTocText(const DiscToc& toc) {
  QStringList parts;
  for (const TocTrack& t : toc.tracks)
    parts << (t.data ? QStringLiteral("-") : QString()) + QString::number(t.lba);
  parts << QString::number(toc.leadOutLba);
  return parts.join(QLatin1Char(':'));
}

std::optional<DiscToc> ParseCtdbToc(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(':'));
  // One track and the lead-out make 2 parts, 99 tracks make 100.
  if (parts.size() < 2 || parts.size() > 100) return std::nullopt;
  DiscToc toc;
  for (int i = 0; i < parts.size(); ++i) {
    QString part = parts[i];
    // The mark is read as text, before the conversion, because a data track at 0 is written "-0"
    // and a number would lose the sign.
    const bool data = part.startsWith(QLatin1Char('-'));
    if (data) part.remove(0, 1);
    bool ok = false;
    const int lba = part.toInt(&ok);
    // Digits only (no sign, no spaces), within a CD's reach.
    if (!ok || part.isEmpty() || !part.front().isDigit() || lba > 1000000) return std::nullopt;
    if (i + 1 == parts.size()) {
      if (data) return std::nullopt;
      toc.leadOutLba = lba;
    } else {
      toc.tracks.append({i + 1, lba, data});
    }
  }
  if (!CheckToc(toc, nullptr)) return std::nullopt;
  return toc;
}

std::optional<QString> CtdbTocId(const DiscToc& toc, QString* error) {
  const std::optional<CtdbSpan> span = CtdbAudioSpan(toc, error);
  if (!span) return std::nullopt;
  const int first = toc.tracks[span->firstIndex].lba;
  // For "0:11413:25024:-45713:55220" the starts give "00002C95" and "000061C0", then the audio's
  // end follows.
  QByteArray text;
  for (int i = span->firstIndex + 1; i <= span->lastIndex; ++i)
    text += QByteArray::number(toc.tracks[i].lba - first, 16).toUpper().rightJustified(8, '0');
  text += QByteArray::number(span->leadOut - first, 16).toUpper().rightJustified(8, '0');
  text = text.leftJustified(100 * 8, '0');
  // 20 hash bytes make 28 base64 characters, the last one "=", so the id ends in "-".
  QByteArray id = QCryptographicHash::hash(text, QCryptographicHash::Sha1).toBase64();
  id.replace('+', '.').replace('/', '_').replace('=', '-');
  return QString::fromLatin1(id);
}

}  // namespace qm::lookup
