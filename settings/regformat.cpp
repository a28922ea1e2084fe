/*
 * Turns a settings tree into text and back. SerializeStore escapes what could be mistaken for line
 * structure; ParseStore splits the text into lines, hands each record to ParseSection or
 * ParseValue and has the escapes undone. A section line sets the current key and the value lines
 * after it go into that key, so line order matters. Map keys are folded names, while the spelling
 * as written is kept beside them for writing.
 */
#include "regformat.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm::reg {
namespace {

constexpr uint32_t kRegSz = 1;
const QByteArray kHeader =
    "# Quillmere settings. One [key] section per registry key; values as name=type:data.\n"
    "# \"sz\" is a text; other types are numbered. Control bytes and '%' are written %XX.\n";

bool MustEscape(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20; as
  // unsigned they are left as readable UTF-8.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F || c == '%';
}

void AppendEscaped(QByteArray& out, char c) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto u = static_cast<unsigned char>(c);
  out += '%';
  out += kHex[u >> 4];
  out += kHex[u & 0xF];
}

QByteArray EscapeData(const QByteArray& data) {
  QByteArray out;
  out.reserve(data.size());
  for (char c : data) {
    if (MustEscape(c))
      AppendEscaped(out, c);
    else
      out += c;
  }
  return out;
}

// Names also escape '=' and, at the start, the characters that begin other kinds of line.
QByteArray EscapeName(const QByteArray& name) {
  // "@" alone marks the default value; a value really named "@" is written "%40", so the two stay
  // apart.
  if (name.isEmpty()) return "@";
  QByteArray out;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool lineStart = i == 0 && (c == '[' || c == '#' || c == ';' || c == '@');
    if (MustEscape(c) || c == '=' || lineStart)
      AppendEscaped(out, c);
    else
      out += c;
  }
  return out;
}

QByteArray EscapePath(const QByteArray& path) {
  QByteArray out;
  for (char c : path) {
    if (MustEscape(c) || c == ']')
      AppendEscaped(out, c);
    else
      out += c;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Raw control bytes never appear in a file this program wrote, so they mark damage.
std::optional<QByteArray> Unescape(QByteArrayView text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Two digits must follow: in "a%4" the '%' is at 1, and 1 + 2 reaches the size 3, so the
      // text is refused.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = HexDigit(text[i + 1]);
      const int lo = HexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (MustEscape(c)) {
      return std::nullopt;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<uint32_t> ParseType(QByteArrayView token) {
  if (token == "sz") return kRegSz;
  // UINT32_MAX has 10 digits, and 10 digits cannot overflow the 64-bit sum, so the range can be
  // checked at the end.
  if (token.isEmpty() || token.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

RegKey& KeyFor(RegTree& tree, const QByteArray& path) {
  RegKey& key = tree.keys[FoldName(path)];
  // A key met twice is merged into one entry that keeps the first spelling.
  if (key.path.isEmpty()) key.path = path;
  return key;
}

bool ParseSection(QByteArrayView line, RegTree& tree, RegKey*& current) {
  if (!line.endsWith(']')) return false;
  const auto path = Unescape(line.sliced(1, line.size() - 2));
  if (!path || !IsValidKeyPath(*path)) return false;
  // Points into a std::map, whose entries stay in place when others are added.
  current = &KeyFor(tree, *path);
  return true;
}

bool ParseValue(QByteArrayView line, RegKey* current) {
  // The first '=' ends the name, because names escape theirs. Likewise the first ':' after it ends
  // the type, so data may hold both characters unescaped.
  const qsizetype eq = line.indexOf('=');
  // A value line before any section has no key to go to and counts as damage.
  if (!current || eq < 0) return false;
  const QByteArrayView rawName = line.first(eq);
  const auto name = rawName == "@" ? std::optional<QByteArray>(QByteArray()) : Unescape(rawName);
  const QByteArrayView rest = line.sliced(eq + 1);
  const qsizetype colon = rest.indexOf(':');
  if (!name || colon < 0) return false;
  const QByteArrayView token = rest.first(colon);
  const auto type = ParseType(token);
  auto data = Unescape(rest.sliced(colon + 1));
  if (!type || !data) return false;
  // Only "sz" implies the NUL. The token "1" gives the same type but keeps the bytes exactly as
  // written.
  if (token == "sz") data->append('\0');
  // A repeated name replaces the value read earlier.
  current->values[FoldName(*name)] = RegValue{*name, *type, *data};
  return true;
}

}  // namespace

QByteArray FoldName(const QByteArray& name) {
  return QString::fromUtf8(name).toCaseFolded().toUtf8();
}

bool IsValidKeyPath(const QByteArray& path) {
  if (path.isEmpty()) return true;
  for (const QByteArray& part : path.split('\\'))
    if (part.isEmpty()) return false;
  return true;
}

ParsedStore ParseStore(const QByteArray& text) {
  ParsedStore result;
  RegKey* current = nullptr;
  qsizetype start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    ++lineNumber;
    const qsizetype end = text.indexOf('\n', start);
    if (end < 0) {  // cut off: the writer ends every line
      result.damaged = true;
      break;
    }
    QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
    start = end + 1;
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
    const bool ok =
        line.startsWith('[') ? ParseSection(line, result.tree, current) : ParseValue(line, current);
    if (!ok) {
      // The records read so far stay in the tree.
      result.damaged = true;
      break;
    }
  }
  if (result.damaged) result.damagedLine = lineNumber;
  return result;
}

QByteArray SerializeStore(const RegTree& tree) {
  QByteArray out = kHeader;
  for (const auto& [folded, key] : tree.keys) {
    out += '\n';
    out += '[' + EscapePath(key.path) + "]\n";
    for (const auto& [foldedName, value] : key.values) {
      out += EscapeName(value.name) + '=';
      // A text value without a final NUL is written by number: "ab" becomes 1:ab, and only "ab"
      // with its NUL becomes sz:ab.
      if (value.type == kRegSz && value.data.endsWith('\0')) {
        out += "sz:" + EscapeData(value.data.first(value.data.size() - 1));
      } else {
        out += QByteArray::number(value.type) + ':' + EscapeData(value.data);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace qm::reg
