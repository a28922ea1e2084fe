#include <QRegularExpression>
#include <vector>

#include "ripreport.h"

namespace qm::verify {

namespace {

// A quote and a backslash are escaped with a backslash, as the program's sheet reader takes them,
// so that a text ending in a backslash does not run on; a line break becomes a blank.
QString Quoted(const QString& text) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == u'"' || c == u'\\') quoted += u'\\';
    quoted += c == u'\n' || c == u'\r' ? QChar(u' ') : c;
  }
  return quoted + u'"';
}

QString Msf(uint32_t sectors) {
  return QStringLiteral("%1:%2:%3")
      .arg(sectors / 75 / 60, 2, 10, QLatin1Char('0'))
      .arg(sectors / 75 % 60, 2, 10, QLatin1Char('0'))
      .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}

QString FileType(const QString& file) {
  const QString lower = file.toLower();
  if (lower.endsWith(QLatin1String(".wav"))) return QStringLiteral("WAVE");
  if (lower.endsWith(QLatin1String(".mp3"))) return QStringLiteral("MP3");
  return QStringLiteral("WAVE");  // players read the other formats by their content
}

// Only codes of the right form are written: anything else would make the sheet unreadable.
bool IsCatalog(const QString& text) {
  static const QRegularExpression kCatalog(QStringLiteral("^[0-9]{13}$"));
  return kCatalog.match(text).hasMatch();
}

bool IsIsrc(const QString& text) {
  static const QRegularExpression kIsrc(QStringLiteral("^[A-Z]{2}[A-Z0-9]{3}[0-9]{7}$"));
  return kIsrc.match(text).hasMatch();
}

void AddText(QString& out, const char* indent, const char* key, const QString& value) {
  if (!value.isEmpty())
    out +=
        QStringLiteral("%1%2 %3\n").arg(QLatin1String(indent), QLatin1String(key), Quoted(value));
}

}  // namespace

// A track's file runs from its INDEX 01 to the next track's INDEX 01, so a pregap lies at the
// end of the previous file: its INDEX 00 is written there, before the next FILE line. A pregap
// whose previous track was not ripped is in no file and is left out. Audio hidden before track 1
// (track 0) is track 1's pregap from the disc's first sector: INDEX 00 at the start of its file,
// so that track 1 starts where it does on the disc.
QString CueSheetText(const RipReport& r) {
  QString out;
  if (r.haveIds) out += QStringLiteral("REM DISCID %1\n").arg(r.ids.CddbText().toUpper());
  out += QStringLiteral("REM COMMENT %1\n").arg(Quoted(r.program));
  if (IsCatalog(r.disc.catalog.value))
    out += QStringLiteral("CATALOG %1\n").arg(r.disc.catalog.value);
  AddText(out, "", "PERFORMER", r.disc.albumArtist.value);
  AddText(out, "", "TITLE", r.disc.album.value);
  std::vector<RippedTrack> written;
  for (const RippedTrack& t : r.tracks)
    if (t.written) written.push_back(t);
  for (size_t i = 0; i < written.size(); ++i) {
    const RippedTrack& t = written[i];
    if (t.number == 0) continue;  // with track 1
    const auto* meta = r.disc.Track(t.number);
    const bool hiddenBefore = t.number == 1 && i > 0 && written[i - 1].number == 0;
    const bool gapInPrevious = !hiddenBefore && t.pregapSectors > 0 && i > 0 &&
                               written[i - 1].number == t.number - 1 &&
                               t.pregapSectors < written[i - 1].sectors;
    if (hiddenBefore) {
      const QString& file = written[i - 1].file;
      out += QStringLiteral("FILE %1 %2\n").arg(Quoted(file), FileType(file));
    } else if (!gapInPrevious) {
      out += QStringLiteral("FILE %1 %2\n").arg(Quoted(t.file), FileType(t.file));
    }
    out += QStringLiteral("  TRACK %1 AUDIO\n").arg(t.number, 2, 10, QLatin1Char('0'));
    if (meta) {
      AddText(out, "    ", "TITLE", meta->title.value);
      AddText(out, "    ", "PERFORMER", meta->artist.value);
      if (IsIsrc(meta->isrc.value)) out += QStringLiteral("    ISRC %1\n").arg(meta->isrc.value);
    }
    if (const QStringList flags = CueFlags(t.control); !flags.isEmpty())
      out += QStringLiteral("    FLAGS %1\n").arg(flags.join(u' '));
    if (hiddenBefore) {
      out += QStringLiteral("    INDEX 00 00:00:00\n");
      out += QStringLiteral("FILE %1 %2\n").arg(Quoted(t.file), FileType(t.file));
    } else if (gapInPrevious) {
      const RippedTrack& prev = written[i - 1];
      out += QStringLiteral("    INDEX 00 %1\n").arg(Msf(prev.sectors - t.pregapSectors));
      out += QStringLiteral("FILE %1 %2\n").arg(Quoted(t.file), FileType(t.file));
    }
    out += QStringLiteral("    INDEX 01 00:00:00\n");
  }
  return out;
}

}  // namespace qm::verify
