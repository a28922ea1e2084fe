// The text form of one root key's settings file, and its in-memory tree.
//
// The file is a list of sections, one per key, each followed by its values:
//   [Software\Halvorne Quillmere\Settings]
//   Extract Path=sz:/home/ann/Music/Ripped Audio
//   @=sz:text of the key's default value
// "sz" data is a text whose terminating NUL is implied; any other data is written as
// "<type number>:<bytes>". Control bytes, '%' and DEL are written as %XX everywhere, so every
// record is one line and a value's bytes come back exactly.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>

namespace qm::reg {

struct RegValue {
  QByteArray name;  // as written; empty for the key's default value
  uint32_t type = 0;
  QByteArray data;
};

struct RegKey {
  QByteArray path;                        // as written, parts joined by '\'
  std::map<QByteArray, RegValue> values;  // by FoldName(name)
};

// Keys by FoldName(path). A key exists when it, or a key below it, is in the map.
struct RegTree {
  std::map<QByteArray, RegKey> keys;
};

struct ParsedStore {
  RegTree tree;
  bool damaged = false;
  int damagedLine = 0;  // 1-based line at which reading stopped
};

// Registry names compare without regard to case.
QByteArray FoldName(const QByteArray& name);

// Reads as far as the text is sound; the first line that cannot be read ends the reading and
// marks the result damaged (a last line without its line end counts as cut off).
ParsedStore ParseStore(const QByteArray& text);
QByteArray SerializeStore(const RegTree& tree);

// True when every part of a non-empty key path is non-empty.
bool IsValidKeyPath(const QByteArray& path);

}  // namespace qm::reg
