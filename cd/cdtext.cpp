/*
 * Splits a CD-TEXT block at its NULs, matches each entry against a small tag table and files the
 * value under its track number in the map that the table names. An offset into the block carries
 * the walk. A wrong entry produces a fresh failure result, which replaces everything gathered so
 * far. CdTextExtent measures a block of unknown length, so that its answer can bound the parse.
 */
#include "cdtext.h"

#include <cstring>
#include <optional>

namespace qm::cd {

namespace {

struct TagSpec {
  QLatin1StringView tag;
  std::map<int32_t, QString> CdTextResult::*table;
};

// The pointers to members let ReadEntry fill either map with the same code; another tag needs a
// map in CdTextResult and a row here.
const TagSpec kTags[] = {
    {QLatin1StringView("TITLE"), &CdTextResult::titles},
    {QLatin1StringView("PERFORMER"), &CdTextResult::performers},
};

// Tags are ASCII; the match ignores ASCII case only, so no locale can change it.
bool StartsWithTag(const QString& entry, QLatin1StringView tag) {
  return entry.size() >= tag.size() &&
         QStringView(entry).left(tag.size()).compare(tag, Qt::CaseInsensitive) == 0;
}

// Optional sign, then at least one ASCII digit and nothing else. Values beyond 32 bits come
// back as the nearest 64-bit bound, which every range check rejects.
std::optional<int64_t> ParseDecimal(QStringView text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    // From 2^40 on, further digits are checked but not added, so the value stays below about
    // 1.1e13: it cannot overflow and is still too large for a 32-bit track count.
    if (value < (int64_t{1} << 40)) value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

CdTextResult Failure(int32_t number, const char* description) {
  CdTextResult result;
  result.ok = false;
  result.errorNumber = number;
  result.errorDescription = QString::fromLatin1(description);
  return result;
}

// Stores one TITLE or PERFORMER entry; a failure result when the entry is wrong.
std::optional<CdTextResult> ReadEntry(const QString& entry, const TagSpec& spec, int32_t trackCount,
                                      CdTextResult& result) {
  // The first "=" splits the entry, so a value may hold more of them: "TITLE3=A=B" stores "A=B"
  // for track 3.
  const qsizetype equals = entry.indexOf(u'=');
  if (equals < 0) return Failure(kCdTextErrNoEquals, "Invalid procedure call or argument");
  // The tags hold no "=", so this length cannot be negative. "TITLE=x" leaves an empty number,
  // which fails as not a number.
  const auto number =
      ParseDecimal(QStringView(entry).mid(spec.tag.size(), equals - spec.tag.size()));
  if (!number) return Failure(kCdTextErrNotANumber, "Type mismatch");
  // The range is checked in 64 bits, before the cast to 32 bits could cut the number down to a
  // valid one.
  if (*number < 0 || *number > trackCount)
    return Failure(kCdTextErrOutOfRange, "Subscript out of range");
  (result.*spec.table)[static_cast<int32_t>(*number)] = entry.mid(equals + 1);
  return std::nullopt;
}

}  // namespace

CdTextResult ParseCdText(const char* block, size_t blockSize, int32_t trackCount) {
  CdTextResult result;
  if (!block) return result;
  size_t offset = 0;
  while (offset < blockSize) {
    const char* start = block + offset;
    const void* nul = std::memchr(start, '\0', blockSize - offset);
    const size_t length = nul ? static_cast<const char*>(nul) - start : blockSize - offset;
    if (length == 0) break;
    const QString entry = QString::fromUtf8(start, static_cast<qsizetype>(length));
    for (const TagSpec& spec : kTags) {
      if (!StartsWithTag(entry, spec.tag)) continue;
      if (auto failure = ReadEntry(entry, spec, trackCount, result)) return *failure;
      break;
    }
    // Steps over the NUL as well. An entry cut off without one moves the offset to blockSize + 1,
    // which ends the loop.
    offset += length + 1;
  }
  return result;
}

size_t CdTextExtent(const char* block, size_t limit) {
  if (!block) return 0;
  size_t offset = 0;
  while (offset < limit) {
    const void* nul = std::memchr(block + offset, '\0', limit - offset);
    if (!nul) return limit;
    const size_t length = static_cast<const char*>(nul) - (block + offset);
    // Added before the test for an empty entry, so that the final NUL counts: for "A" and two NULs
    // the offset goes to 2, then 3, and 3 is returned.
    offset += length + 1;
    if (length == 0) return offset;
  }
  return limit;
}

}  // namespace qm::cd
