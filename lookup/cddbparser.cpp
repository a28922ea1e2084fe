/*
 * Turns the bytes of a CDDB answer into a list of matches or into one release. Both parsers split
 * the answer into lines and let the three-digit code on the first one decide how to go on. A query
 * decodes line by line, while a read keeps bytes until Entry has gathered the pieces of each key.
 * Titles, artists and the genre pass through CleanField on their way into the result, and it is
 * handed the notes list.
 */
#include "cddbparser.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

#include "lookuptext.h"

namespace qm::lookup {

namespace {

using metadata::Source;
using metadata::Text;

constexpr int kMaxMatches = 10;

// `error` may be null. The callers return nullopt themselves and ignore the result.
bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// The answer's lines without their line ends, as bytes: entries mix encodings line by line.
QList<QByteArray> RawLines(const QByteArray& answer) {
  QList<QByteArray> lines = answer.split('\n');
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  return lines;
}

QStringList Lines(const QByteArray& answer) {
  QStringList lines;
  for (const QByteArray& l : RawLines(answer)) lines.append(DecodeCddbText(l));
  return lines;
}

// "210 Found", "210-Found" and a bare "210" give 210; "2100" gives -1, as does a line shorter than
// three characters.
int Code(const QString& statusLine) {
  if (statusLine.size() < 3) return -1;
  bool ok = false;
  const int code = statusLine.left(3).toInt(&ok);
  return ok && (statusLine.size() == 3 || statusLine[3] == ' ' || statusLine[3] == '-') ? code : -1;
}

// "Rock 7C0B1A09 Artist / Album" gives "rock", "7c0b1a09" and "Artist / Album". The title may be
// missing, and `notes` may be null.
std::optional<CddbMatch> MatchOf(const QString& line, QStringList* notes) {
  static const QRegularExpression kMatch(QStringLiteral("^(\\w{1,32}) ([0-9a-fA-F]{8}) ?(.*)$"));
  const QRegularExpressionMatch m = kMatch.match(line);
  if (!m.hasMatch()) return std::nullopt;
  return CddbMatch{m.captured(1).toLower(), m.captured(2).toLower(),
                   CleanField(m.captured(3), QStringLiteral("a match's title"), notes)};
}

// One pass from left to right, so an escaped backslash followed by an n stays a backslash and an n
// and does not become a line break. A lone backslash at the end is kept.
QString Unescape(const QString& v) {
  QString out;
  for (int i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    const QChar c = v[++i];
    out += c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c;
  }
  return out;
}

// At most `room` bytes of `bytes`, cut where no UTF-8 sequence is split.
QByteArray Head(const QByteArray& bytes, qsizetype room) {
  if (bytes.size() <= room) return bytes;
  if (room <= 0) return {};
  // bytes[cut] is the first byte left out. While it is a continuation byte the cut moves back, at
  // most three bytes, as a UTF-8 sequence has no more than four. With room for 10 and a two-byte
  // character at 9 and 10, the cut moves to 9.
  qsizetype cut = room;
  while (cut > 0 && cut > room - 3 && (uchar(bytes[cut]) & 0xC0) == 0x80) --cut;
  return bytes.left(cut);
}

// A value given on several lines: whole when its lines join into UTF-8 (a character may be split
// between them), else each line in its own encoding.
QString DecodeValue(const QList<QByteArray>& pieces) {
  const QByteArray joined = pieces.join();
  // Stateless makes a sequence left incomplete at the end an error; otherwise the decoder would
  // hold it back for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(joined);
  if (!utf8.hasError()) return text;
  QString out;
  for (const QByteArray& piece : pieces) out += DecodeCddbText(piece);
  return out;
}

// Key=value lines of an xmcd entry; a key given on several lines continues its value.
QMap<QString, QString> Entry(const QList<QByteArray>& lines) {
  constexpr qsizetype kMaxValueBytes = kMaxFieldChars * 16;  // four times the field in UTF-8
  QMap<QString, QList<QByteArray>> pieces;
  QMap<QString, qsizetype> sizes;
  for (int i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    if (line == ".") break;
    if (line.startsWith('#')) continue;
    const int eq = line.indexOf('=');
    if (eq <= 0) continue;
    const QString key = QString::fromLatin1(line.left(eq)).trimmed().toUpper();
    // The running total for the key: its lines share one limit, and once that is used up Head
    // returns nothing more.
    qsizetype& size = sizes[key];
    const QByteArray piece = Head(line.mid(eq + 1), kMaxValueBytes - size);
    size += piece.size();
    pieces[key].append(piece);
  }
  QMap<QString, QString> values;
  for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
    values.insert(it.key(), DecodeValue(*it));
  return values;
}

// An empty value is marked as having no source, so it does not pass for something GnuDB supplied.
Text Gnu(const QString& value) {
  return {value, value.isEmpty() ? Source::None : Source::GnuDb};
}

bool IsVarious(const QString& artist) {
  return artist.compare(QLatin1String("Various"), Qt::CaseInsensitive) == 0 ||
         artist.compare(QLatin1String("Various Artists"), Qt::CaseInsensitive) == 0;
}

// The highest TTITLEn index plus one, or -1 when an index is not a number.
int TrackTitleCount(const QMap<QString, QString>& values) {
  int count = 0;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (!it.key().startsWith(QLatin1String("TTITLE"))) continue;
    bool ok = false;
    const int n = it.key().mid(6).toInt(&ok);
    // The upper bound also keeps n + 1 from overflowing.
    if (!ok || n < 0 || n >= 1000000) return -1;
    // Gaps are not noticed: TTITLE0 and TTITLE2 alone count as 3, and FillTracks then finds an
    // empty title for track 2.
    count = qMax(count, n + 1);
  }
  return count;
}

void FillTracks(const QMap<QString, QString>& values, int trackCount, Release* r,
                QStringList* notes) {
  // Needs r->artist, so the album artist must be set before this is called.
  const bool various = IsVarious(r->artist);
  for (int n = 1; n <= trackCount; ++n) {
    const QString what = QStringLiteral("the title of track %1").arg(n);
    QString title =
        CleanField(Unescape(values.value(QStringLiteral("TTITLE%1").arg(n - 1))), what, notes);
    QString artist;
    const int slash = title.indexOf(QLatin1String(" / "));
    // On a various artists disc "Some Band / Some Song" is split at 9 into artist and title.
    // Elsewhere the title stays whole and the track's artist is empty.
    if (various && slash > 0) {
      artist = title.left(slash).trimmed();
      title = title.mid(slash + 3).trimmed();
    }
    r->metadata.tracks.append({.number = n,
                               .title = Gnu(title),
                               .artist = Gnu(artist),
                               .isrc = {},
                               .recordingId = {},
                               .releaseTrackId = {}});
  }
}

}  // namespace

std::optional<CddbQueryAnswer> ParseCddbQuery(const QByteArray& answer, QString* error) {
  const QStringList lines = Lines(answer);
  const int code = Code(lines.value(0));
  CddbQueryAnswer result;
  // 202 means no match: an empty result, not an error.
  if (code == 202) return result;
  if (code == 200) {
    // With 200 the match stands on the status line itself, after the code and a space.
    std::optional<CddbMatch> m = MatchOf(lines[0].mid(4), &result.notes);
    if (!m) {
      Fail(error, QStringLiteral("GnuDB sent a match it does not name"));
      return std::nullopt;
    }
    result.matches.append(*m);
    return result;
  }
  // 210 and 211 announce a list on the lines that follow, ended by a lone ".".
  if (code != 210 && code != 211) {
    Fail(error, code < 0
                    ? QStringLiteral("GnuDB sent no CDDB answer")
                    : QStringLiteral("GnuDB answered %1").arg(CleanField(lines[0], "", nullptr)));
    return std::nullopt;
  }
  for (int i = 1; i < lines.size() && lines[i] != QLatin1String("."); ++i) {
    // Tested before a line is read, so exactly ten matches followed by "." leave no note.
    if (result.matches.size() == kMaxMatches) {
      result.notes.append(
          QStringLiteral("only the first %1 GnuDB matches are read").arg(kMaxMatches));
      break;
    }
    // A line that is no match is skipped here, whereas the single match of a 200 answer must be
    // readable.
    if (std::optional<CddbMatch> m = MatchOf(lines[i], &result.notes)) result.matches.append(*m);
  }
  return result;
}

std::optional<Release> ParseCddbRead(const QByteArray& answer, int trackCount, QString* error,
                                     QStringList* notes) {
  const QList<QByteArray> raw = RawLines(answer);
  const QString status = DecodeCddbText(raw.value(0));
  const int code = Code(status);
  if (code != 210) {
    Fail(error, code == 401 ? QStringLiteral("GnuDB has no such entry")
                : code < 0
                    ? QStringLiteral("GnuDB sent no CDDB entry")
                    : QStringLiteral("GnuDB answered %1").arg(CleanField(status, "", nullptr)));
    return std::nullopt;
  }
  const QMap<QString, QString> values = Entry(raw);
  const int titles = TrackTitleCount(values);
  if (titles != trackCount) {
    Fail(error, QStringLiteral("the GnuDB entry lists %1 tracks, the disc has %2")
                    .arg(titles < 0 ? QStringLiteral("unnumbered") : QString::number(titles))
                    .arg(trackCount));
    return std::nullopt;
  }
  Release r;
  // "210 rock 7c0b1a09" gives the id "rock/7c0b1a09". A status line without these leaves the id
  // empty, and the entry is still used.
  const std::optional<CddbMatch> head = MatchOf(status.mid(4), nullptr);
  r.id = head ? head->category + '/' + head->discId : QString();
  const QString dtitle = Unescape(values.value(QStringLiteral("DTITLE")));
  // Split at the first " / ". A DTITLE without one serves as both artist and album title.
  const int slash = dtitle.indexOf(QLatin1String(" / "));
  r.artist =
      CleanField(slash > 0 ? dtitle.left(slash) : dtitle, QStringLiteral("an album artist"), notes);
  r.title = CleanField(slash > 0 ? dtitle.mid(slash + 3) : dtitle, QStringLiteral("an album title"),
                       notes);
  const QString year = values.value(QStringLiteral("DYEAR")).trimmed();
  // "1994" is kept; "94" and "0000" leave the year empty.
  r.year = year.size() == 4 && year.toInt() > 0 ? year : QString();
  r.metadata.album = Gnu(r.title);
  r.metadata.albumArtist = Gnu(r.artist);
  r.metadata.year = Gnu(r.year);
  r.metadata.genre =
      Gnu(CleanField(values.value(QStringLiteral("DGENRE")), QStringLiteral("a genre"), notes));
  FillTracks(values, trackCount, &r, notes);
  return r;
}

}  // namespace qm::lookup
