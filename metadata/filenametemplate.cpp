#include "filenametemplate.h"

#include <QStringList>

namespace qm::metadata {

namespace {

constexpr qsizetype kMaxPartBytes = 200;  // leaves room for " (nn)" and an extension in 255

QString TwoDigits(int number) {
  return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString TrackFallback(int number) {
  return QStringLiteral("Track ") + TwoDigits(number);
}

// The marks, embeddings, overrides and isolates that turn the direction of text around, with which
// a disc text could make a name read as something else ("Album<U+202E>3pm.exe").
bool IsBidiControl(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) ||
         (u >= 0x2066 && u <= 0x2069);
}

bool Unsafe(QChar c) {
  return c.unicode() < 0x20 || c.unicode() == 0x7f || IsBidiControl(c) ||
         QStringView(u"/\\:*?\"<>|").contains(c);
}

QString Safe(QString part) {
  for (QChar& c : part)
    if (Unsafe(c)) c = u'_';
  qsizetype start = 0;
  while (start < part.size() && part[start].isSpace()) ++start;
  qsizetype end = part.size();
  while (end > start && (part[end - 1].isSpace() || part[end - 1] == u'.')) --end;
  part = part.mid(start, end - start);
  if (part.startsWith(u'.')) part[0] = u'_';
  while (part.toUtf8().size() > kMaxPartBytes) part.chop(1);
  if (!part.isEmpty() && part.back().isHighSurrogate()) part.chop(1);
  return part;
}

// The value of a field; nullopt-like empty QString with ok=false for an unknown field.
QString FieldValue(QStringView field, const DiscMetadata& disc, int number, bool* known) {
  *known = true;
  const TrackMetadata* track = disc.Track(number);
  // A value that cleans to nothing (only dots and blanks) is as good as unknown.
  auto or_ = [](const Text& text, const QString& fallback) {
    return text.Known() && !Safe(text.value).isEmpty() ? text.value : fallback;
  };
  if (field == u"n") return QString::number(number);
  if (field == u"nn") return TwoDigits(number);
  if (field == u"title")
    return track ? or_(track->title, TrackFallback(number)) : TrackFallback(number);
  if (field == u"artist") return or_(disc.TrackArtist(number), QStringLiteral("Unknown Artist"));
  if (field == u"albumartist") return or_(disc.albumArtist, QStringLiteral("Unknown Artist"));
  if (field == u"album") return or_(disc.album, QStringLiteral("Unknown Album"));
  if (field == u"year") return disc.year.value;
  *known = false;
  return {};
}

// Expands the fields of one part of the path; a "/" in a value stays inside the part.
QString ExpandPart(QStringView part, const DiscMetadata& disc, int number) {
  QString out;
  qsizetype i = 0;
  while (i < part.size()) {
    const qsizetype close = part[i] == u'{' ? part.indexOf(u'}', i) : -1;
    if (close < 0) {
      out += part[i++];
      continue;
    }
    bool known = false;
    const QString value = FieldValue(part.mid(i + 1, close - i - 1), disc, number, &known);
    if (known) {
      out += QString(value).replace(u'/', u'_');
      i = close + 1;
    } else {
      out += part[i++];
    }
  }
  return out;
}

}  // namespace

bool CheckNameTemplate(const QString& nameTemplate, QString* error) {
  const DiscMetadata none;
  for (qsizetype i = 0; i < nameTemplate.size(); ++i) {
    if (nameTemplate[i] != u'{') continue;
    const qsizetype close = nameTemplate.indexOf(u'}', i);
    if (close < 0) {
      *error = QStringLiteral("the name template has a \"{\" without \"}\"");
      return false;
    }
    bool known = false;
    const QStringView field = QStringView(nameTemplate).mid(i + 1, close - i - 1);
    FieldValue(field, none, 1, &known);
    if (!known) {
      *error = QStringLiteral("the name template has an unknown field {%1}").arg(field);
      return false;
    }
    i = close;
  }
  return true;
}

QString ExpandNameTemplate(const QString& nameTemplate, const DiscMetadata& disc, int number) {
  QStringList parts;
  const QList<QStringView> written = QStringView(nameTemplate).split(u'/', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < written.size(); ++i) {
    const QString safe = Safe(ExpandPart(written[i], disc, number));
    // A folder left empty goes: a track's own name there would give every track a folder.
    if (!safe.isEmpty())
      parts.append(safe);
    else if (i + 1 == written.size())
      parts.append(TrackFallback(number));
  }
  if (parts.isEmpty()) parts.append(TrackFallback(number));
  return parts.join(u'/');
}

FileNamer::FileNamer(QString nameTemplate) : m_template(std::move(nameTemplate)) {}

QString FileNamer::NameFor(const DiscMetadata& disc, int number, const QString& extension) {
  const QString base = ExpandNameTemplate(m_template, disc, number);
  const QString dotted = extension.isEmpty() ? QString() : '.' + extension;
  QString name = base + dotted;
  for (int copy = 2; m_used.contains(name.toCaseFolded()); ++copy)
    name = QStringLiteral("%1 (%2)").arg(base).arg(copy) + dotted;
  m_used.insert(name.toCaseFolded());
  return name;
}

}  // namespace qm::metadata
