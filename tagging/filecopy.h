// The bytes of one open file copied into another: in the kernel (copy_file_range) where the
// filesystems allow it, through a buffer where they do not.
#pragma once

#include <QString>

namespace qm::tagging {

struct FileCopy {
  bool ok = false;
  bool reading = false;  // on failure: reading `from` failed, else writing `to`
  QString why;           // on failure: the system's text
};

// Copies `from` from its offset to its end into `to` at its offset; both offsets move on.
FileCopy CopyFileContents(int from, int to);

}  // namespace qm::tagging
