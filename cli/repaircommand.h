// quillmere-rip's "repair" command: a lossless rip whose samples differ from the CUETools
// database's is corrected from the parity kept beside it or downloaded for its entry. Only the
// damaged tracks' files are rewritten; each original stays as NAME.damaged until the repaired
// files verify against the parity, so that no moment of the repair loses it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "disccrc.h"
#include "paritydecoder.h"
#include "ripreport.h"
#include "ripsheet.h"

namespace qm::cli {

struct RepairOptions {
  QString cueSheet;
  QString parityFile;  // empty: the kept file beside the sheet, else the database
  bool lookup = true;  // false: nothing is sent
};

// 0 when repaired or when nothing differs, 1 when the rip cannot be repaired, 2 on bad input.
int RunRepairCommand(const RepairOptions& options);

struct RepairResult {
  bool repaired = false;
  QStringList lines;  // "Track 3: 12 samples corrected (1:02.10 to 1:02.11)", as logged
  QString error;      // why nothing was changed
  // Once repaired: the files rewritten (their paths), the CRC of the repaired disc and the
  // parity file of the repaired rip (as kept beside it).
  QStringList rewritten;
  std::shared_ptr<const ctdb::DiscCrc> crc;
  QByteArray parityFile;
};

// The fraction of the repair done, 0 to 1, on the thread that runs it.
using RepairProgress = std::function<void(double fraction)>;

// The files of a rip in disc order, one track each, as its report names them in `folder`.
RipSheet SheetOfRip(const verify::RipReport& report, const QString& folder);

// Right after a rip whose check of the whole disc found it repairable: the rip's files are
// corrected by the plan the check made against the good copy's parity `stored` (at the
// pressing's `offset`), with no second question to the database. The files are swapped and
// kept aside as the repair command does, and the repair log goes into `folder`.
RepairResult RepairRippedFiles(const RipSheet& sheet, const ctdb::RepairPlan& plan,
                               const std::vector<uint16_t>& stored, int offset,
                               const QString& folder, const RepairProgress& progress = {});

}  // namespace qm::cli
