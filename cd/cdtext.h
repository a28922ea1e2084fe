// Reads the disc's titles and performers from a CD-TEXT block.
//
// The block is a run of NUL-terminated UTF-8 entries "TAGn=value" ended by an empty entry;
// n is a track number, 0 standing for the disc as a whole. Only TITLE and PERFORMER entries
// are read, their tags matched without regard to case.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>

namespace qm::cd {

// The most the program reads of a block whose end it does not know.
constexpr size_t kCdTextScanLimit = 1024 * 1024;

struct CdTextResult {
  bool ok = true;
  // When !ok: why the walk stopped, for the routine's error report.
  int32_t errorNumber = 0;
  QString errorDescription;
  // By track number, 0 being the disc. A later entry for the same number replaces an earlier one.
  std::map<int32_t, QString> titles;
  std::map<int32_t, QString> performers;

  QString Album() const { return ValueOf(titles); }
  QString Artist() const { return ValueOf(performers); }

 private:
  static QString ValueOf(const std::map<int32_t, QString>& table) {
    const auto it = table.find(0);
    return it == table.end() ? QString() : it->second;
  }
};

// Error numbers of the three ways a block can be wrong.
constexpr int32_t kCdTextErrNoEquals = 5;     // an entry without "="
constexpr int32_t kCdTextErrOutOfRange = 9;   // a track number outside 0 to the track count
constexpr int32_t kCdTextErrNotANumber = 13;  // a track number that is not a decimal integer

// Walks the block's first blockSize bytes; never reads beyond them. The walk ends at the empty
// entry or at blockSize, whichever comes first; an entry cut off by blockSize is read as far as
// it goes. Track numbers must lie within 0 to trackCount. The first wrong entry stops the walk
// and the result carries its failure and no values.
CdTextResult ParseCdText(const char* block, size_t blockSize, int32_t trackCount);

// The size of the block at `block`, its final empty entry included, looking at no more than
// `limit` bytes; `limit` when no end is found within them. 0 for a null block.
size_t CdTextExtent(const char* block, size_t limit = kCdTextScanLimit);

}  // namespace qm::cd
