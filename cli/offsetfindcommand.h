// quillmere-rip offset find: the read offset of a drive, found by reading a few tracks of a disc
// the AccurateRip database knows and searching the shift at which they match its entries.
#pragma once

#include <QString>

namespace qm::cli {

struct OffsetFindOptions {
  QString drive;
  // The offset the tracks are read at while searching (0 unless given); the offset found is
  // relative to the disc, so it does not depend on this.
  int startOffset = 0;
  bool save = false;  // save the offset found as the drive model's
  bool online = true;
};

// Prints "Read offset: +N samples (confidence C; tracks ...)" on standard output. 0 when found,
// 1 when no shift within the search matches or the disc is not in the database, 2 for a drive
// or disc that cannot be used.
int RunOffsetFindCommand(const OffsetFindOptions& options);

}  // namespace qm::cli
