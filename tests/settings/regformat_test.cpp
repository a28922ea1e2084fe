/*
 * Checks that a registry tree survives being written as text and parsed back, and that parsing
 * stops at the first line it cannot accept. Put and Find fold paths and names into the tree's map
 * keys, so tests build and look up entries without regard to case. The round trip runs from Put
 * through SerializeStore and ParseStore to Find, while the damage cases hand written text straight
 * to ParseStore and look at the damage flag, the line number and what was kept.
 */
#include "regformat.h"

#include <gtest/gtest.h>

namespace qm::reg {
namespace {

// The bytes of a literal, NULs included, without the literal's own terminator.
template <size_t N>
QByteArray B(const char (&text)[N]) {
  // N counts the literal's own terminator, so B("1\0") has N = 3 and gives two bytes, '1' and NUL.
  // Building the array from a bare pointer would stop at the first NUL and lose it.
  return QByteArray(text, N - 1);
}

RegValue Value(const QByteArray& name, uint32_t type, const QByteArray& data) {
  return RegValue{name, type, data};
}

// Only the map keys are folded; path and value.name keep their spelling. A second Put that differs
// just in case therefore replaces the value and the spelling of the path.
void Put(RegTree& tree, const QByteArray& path, const RegValue& value) {
  RegKey& key = tree.keys[FoldName(path)];
  key.path = path;
  key.values[FoldName(value.name)] = value;
}

// Null stands for a missing key as well as a missing value. The pointer leads into the tree, so it
// must not outlive it.
const RegValue* Find(const RegTree& tree, const QByteArray& path, const QByteArray& name) {
  const auto key = tree.keys.find(FoldName(path));
  if (key == tree.keys.end()) return nullptr;
  const auto value = key->second.values.find(FoldName(name));
  return value == key->second.values.end() ? nullptr : &value->second;
}

TEST(RegFormat, EveryNameAndByteComesBackExactly) {
  RegTree tree;
  const QByteArray allBytes = [] {
    QByteArray b;
    for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
    return b;
  }();
  // Several names and texts hold characters that have a meaning in the file format, so they come
  // back whole only if they are escaped. Size 0, a lone NUL and a text without its NUL are three
  // different contents and must not be merged.
  const RegValue values[] = {
      Value("Extract Path", 1, B("/home/ann/Music/Ripped Audio\0")),
      Value("", 1, B("default\0")),       // the key's default value
      Value("Empty Text", 1, B("\0")),    // a lone NUL
      Value("No Data", 1, QByteArray()),  // size 0
      Value("Unterminated", 1, "abc"),    // text without its NUL
      Value("Binary", 3, allBytes),
      Value("a=b", 1, B("x=y\0")),
      Value("[section", 1, B("[not a key]\0")),
      Value("#hash", 1, B("#x\0")),
      Value(";semi", 1, B(";x\0")),
      Value("@", 1, B("at\0")),  // not the default value
      Value("100%", 1, B("%41\0")),
      Value("line\nbreak", 1, B("a\r\nb\0")),
      Value("Ünïcödé", 1, B("Grüße ♫\0")),
  };
  for (const RegValue& v : values) Put(tree, "Software\\Halvorne Quillmere\\Settings", v);
  Put(tree, "", Value("at root", 1, B("r\0")));
  // The ']' and the ".." are plain parts of a key name here. Two bytes under type 4 show that the
  // data's length is kept as given, whatever the type.
  Put(tree, "odd]key\\..\\x", Value("v", 4, "\x01\x02"));

  const ParsedStore parsed = ParseStore(SerializeStore(tree));
  ASSERT_FALSE(parsed.damaged) << "line " << parsed.damagedLine;
  // The long path, the root's empty path and the odd path: parsing adds no entries for the keys
  // above them.
  ASSERT_EQ(parsed.tree.keys.size(), 3u);
  for (const RegValue& v : values) {
    const RegValue* read = Find(parsed.tree, "software\\HALVORNE quillmere\\settings", v.name);
    ASSERT_NE(read, nullptr) << v.name.constData();
    // Find ignores case, so the exact spelling of the name needs a check of its own.
    EXPECT_EQ(read->name, v.name);
    EXPECT_EQ(read->type, v.type) << v.name.constData();
    EXPECT_EQ(read->data, v.data) << v.name.constData();
  }
  ASSERT_NE(Find(parsed.tree, "", "at root"), nullptr);
  EXPECT_EQ(Find(parsed.tree, "odd]key\\..\\x", "v")->data, QByteArray("\x01\x02"));
}

TEST(RegFormat, TextsAreWrittenReadably) {
  RegTree tree;
  Put(tree, "Software\\Halvorne Quillmere\\Settings",
      Value("Extract Path", 1, B("/home/ann/Ripped Audio\0")));
  const QByteArray text = SerializeStore(tree);
  EXPECT_TRUE(text.contains("\n[Software\\Halvorne Quillmere\\Settings]\n")) << text.constData();
  // The data ends in a NUL that the line does not show: "sz" implies it, and parsing puts it back.
  EXPECT_TRUE(text.contains("\nExtract Path=sz:/home/ann/Ripped Audio\n")) << text.constData();
}

struct DamageCase {
  const char* what;
  QByteArray text;
  int badLine;
  friend void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.what; }
};

class RegFormatDamage : public ::testing::TestWithParam<DamageCase> {};

// Every case holds "good" before its bad line and "late" after it.
TEST_P(RegFormatDamage, ReadsUpToTheFirstBadLine) {
  const ParsedStore parsed = ParseStore(GetParam().text);
  EXPECT_TRUE(parsed.damaged);
  EXPECT_EQ(parsed.damagedLine, GetParam().badLine);
  const RegValue* good = Find(parsed.tree, "K", "good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->data, B("1\0"));
  EXPECT_EQ(Find(parsed.tree, "K", "late"), nullptr);
  // If the unclosed "[L" were taken as a section, "late" would land under L and not under K.
  EXPECT_EQ(Find(parsed.tree, "L", "late"), nullptr);
}

// 4294967296 is 2^32, one more than a 32-bit type can hold. The path in "empty key name" has two
// backslashes in a row, so the name between them is empty. In "cut off last line" the value looks
// whole, but without its line end it cannot be told from a shortened one, so it counts as damage.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegFormatDamage,
    ::testing::Values(
        DamageCase{"bad escape", "[K]\ngood=sz:1\nx=sz:%G1\nlate=sz:2\n", 3},
        DamageCase{"cut escape", "[K]\ngood=sz:1\nx=sz:ab%4\nlate=sz:2\n", 3},
        DamageCase{"raw control byte", B("[K]\ngood=sz:1\nx=sz:a\0b\nlate=sz:2\n"), 3},
        DamageCase{"no equals sign", "[K]\ngood=sz:1\njunk\nlate=sz:2\n", 3},
        DamageCase{"no type", "[K]\ngood=sz:1\nx=abc\nlate=sz:2\n", 3},
        DamageCase{"unknown type", "[K]\ngood=sz:1\nx=str:abc\nlate=sz:2\n", 3},
        DamageCase{"type too large", "[K]\ngood=sz:1\nx=4294967296:\nlate=sz:2\n", 3},
        DamageCase{"empty key name", "[K]\ngood=sz:1\n[a\\\\b]\nlate=sz:2\n", 3},
        DamageCase{"unclosed section", "[K]\ngood=sz:1\n[L\nlate=sz:2\n", 3},
        DamageCase{"cut off last line", "[K]\ngood=sz:1\nlate=sz:2", 3},
        DamageCase{"binary garbage", B("[K]\ngood=sz:1\n\x7f\x45LF\x02\x01\x01\0\0\n"), 3}),
    [](const auto& info) {
      std::string name = info.param.what;
      // GoogleTest accepts only letters, digits and underscores in these names, so "bad escape"
      // becomes "bad_escape". The cast matters because isalnum is undefined for negative char
      // values.
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(RegFormat, ValueBeforeAnySectionIsDamage) {
  const ParsedStore parsed = ParseStore("# comment\nx=sz:1\n");
  EXPECT_TRUE(parsed.damaged);
  EXPECT_EQ(parsed.damagedLine, 2);
  EXPECT_TRUE(parsed.tree.keys.empty());
}

TEST(RegFormat, HandEditedFileIsAccepted) {
  // Comments, blank lines, CRLF line ends, a key written twice in different case.
  const ParsedStore parsed =
      ParseStore("; notes\r\n\r\n[Soft\\Set]\r\nA=sz:one\r\n[SOFT\\set]\r\na=sz:two\r\nB=sz:\r\n");
  ASSERT_FALSE(parsed.damaged);
  ASSERT_EQ(parsed.tree.keys.size(), 1u);
  // "A" and "a" fold to one name in one key, so the later line wins. The carriage return before
  // each line end does not become part of the data.
  EXPECT_EQ(Find(parsed.tree, "soft\\set", "A")->data, B("two\0"));
  EXPECT_EQ(Find(parsed.tree, "soft\\set", "b")->data, B("\0"));
}

}  // namespace
}  // namespace qm::reg
