// quillmere-rip's "repair" command: a lossless rip whose samples differ from the CUETools
// database's is corrected from the parity kept beside it or downloaded for its entry. Only the
// damaged tracks' files are rewritten; each original stays as NAME.damaged until the repaired
// files verify against the parity, so that no moment of the repair loses it.
#pragma once

#include <QString>

namespace qm::cli {

struct RepairOptions {
  QString cueSheet;
  QString parityFile;  // empty: the kept file beside the sheet, else the database
  bool lookup = true;  // false: nothing is sent
};

// 0 when repaired or when nothing differs, 1 when the rip cannot be repaired, 2 on bad input.
int RunRepairCommand(const RepairOptions& options);

}  // namespace qm::cli
