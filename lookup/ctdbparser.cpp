/*
 * Turns the database's XML into a list of entries, or into nullopt with a reason. ParseCtdbAnswer
 * checks the size, walks the tokens with a depth counter and hands each entry's attributes to
 * ReadEntry, which checks the numbers, the address, the base64 and the track list in turn. One
 * refused entry refuses the whole answer, so a caller does not get a partial list.
 */
#include "ctdbparser.h"

#include <QUrl>
#include <QXmlStreamReader>

#include "ctdbtoc.h"

namespace qm::lookup {

namespace {

constexpr int kMaxConfidence = 1000000;
constexpr int kMaxUrlChars = 2000;
constexpr int kMaxParityHeadChars = 1024;

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// A missing attribute reads as empty text and fails. The first-character test refuses what toInt
// would take, such as "+5", "-5" or " 5"; `max` itself is allowed.
bool ReadNumber(const QXmlStreamAttributes& a, const char* name, int max, int* value) {
  const QStringView text = a.value(QLatin1String(name));
  bool ok = false;
  *value = text.toInt(&ok);
  return ok && !text.isEmpty() && text.front().isDigit() && *value <= max;
}

// A parity address: an absolute http(s) URL, or a path on the database's own server.
bool UsableUrl(const QString& text) {
  if (text.isEmpty()) return true;
  if (text.size() > kMaxUrlChars) return false;
  // "//host/file" names another server despite its leading slash, so it does not count as a path
  // here.
  if (text.startsWith(QLatin1Char('/'))) return !text.startsWith(QLatin1String("//"));
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool ReadEntry(const QXmlStreamAttributes& a, CtdbEntry* entry, QString* error) {
  const QString crc = a.value(QLatin1String("crc32")).toString();
  bool ok = false;
  entry->crc = crc.toUInt(&ok, 16);
  if (!ok || crc.size() != 8 || crc.startsWith(QLatin1Char('+')))
    return Fail(error, QStringLiteral("an entry's CRC is not 8 hex digits"));
  if (!ReadNumber(a, "confidence", kMaxConfidence, &entry->confidence))
    return Fail(error, QStringLiteral("an entry's confidence is not a count"));
  if (!ReadNumber(a, "npar", 64, &entry->npar) || !ReadNumber(a, "stride", 1 << 20, &entry->stride))
    return Fail(error, QStringLiteral("an entry's parity size is not a number"));
  entry->id = a.value(QLatin1String("id")).toString().left(32);
  entry->parityUrl = a.value(QLatin1String("hasparity")).toString();
  if (!UsableUrl(entry->parityUrl))
    return Fail(error, QStringLiteral("an entry's parity address is not an http URL"));
  const QString head = a.value(QLatin1String("parity")).toString();
  if (head.size() > kMaxParityHeadChars)
    return Fail(error, QStringLiteral("an entry's parity is too long"));
  // AbortOnBase64DecodingErrors makes a stray character fail the entry, where the default would
  // skip it. An absent attribute decodes to no bytes and passes.
  const auto decoded =
      QByteArray::fromBase64Encoding(head.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return Fail(error, QStringLiteral("an entry's parity is not base64"));
  entry->parityHead = *decoded;
  const std::optional<DiscToc> toc = ParseCtdbToc(a.value(QLatin1String("toc")).toString());
  if (!toc) return Fail(error, QStringLiteral("an entry's table of contents is malformed"));
  entry->toc = *toc;
  return true;
}

}  // namespace

std::optional<QVector<CtdbEntry>> ParseCtdbAnswer(const QByteArray& xml, QString* error) {
  if (xml.size() > kMaxCtdbAnswerBytes) {
    Fail(error, QStringLiteral("the answer is larger than 1 MB"));
    return std::nullopt;
  }
  QXmlStreamReader reader(xml);
  QVector<CtdbEntry> entries;
  int depth = 0;
  bool sawRoot = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    // Entities declared in a document type could expand well past the size checked above.
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
      Fail(error, QStringLiteral("the answer declares a document type"));
      return std::nullopt;
    }
    // Depth counts the open elements, so the root is 1 and its children 2; an "entry" nested
    // deeper, inside metadata, is passed over.
    if (token == QXmlStreamReader::EndElement) --depth;
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    if (depth == 1) {
      if (reader.name() != QLatin1String("ctdb")) break;
      sawRoot = true;
    } else if (depth == 2 && reader.name() == QLatin1String("entry")) {
      // Tested before the entry is read, so exactly kMaxCtdbEntries are accepted and the next one
      // refuses the answer.
      if (entries.size() == kMaxCtdbEntries) {
        Fail(error, QStringLiteral("the answer holds more than %1 entries").arg(kMaxCtdbEntries));
        return std::nullopt;
      }
      CtdbEntry entry;
      if (!ReadEntry(reader.attributes(), &entry, error)) return std::nullopt;
      entries.append(entry);
    }
  }
  // atEnd() is also true after an error, so the loop's end alone does not prove the XML complete.
  if (reader.hasError()) {
    Fail(error, QStringLiteral("the answer is not well-formed XML (%1)").arg(reader.errorString()));
    return std::nullopt;
  }
  if (!sawRoot) {
    Fail(error, QStringLiteral("the answer is not the database's XML"));
    return std::nullopt;
  }
  return entries;
}

}  // namespace qm::lookup
