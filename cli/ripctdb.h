// The CUETools database's part of quillmere-rip's rip: the check of the whole disc beside the
// session's read, the repair right after it (--repair) and the parity kept beside the rip
// (--keep-parity).
#pragma once

#include <QStringList>
#include <memory>

#include "bass.h"
#include "ctdbripcheck.h"
#include "ripcommand.h"
#include "ripproof.h"

namespace qm::cli {

// The check for the session's observers, tied to the proof so that the log has its section.
std::shared_ptr<ripping::CtdbRipCheck> StartCtdbCheck(DWORD drive, const RipOptions& options,
                                                      ripping::RipProof& proof,
                                                      const QString& folder);

// After the session: keeps the parity file beside the rip with --keep-parity. A rip that differs
// from the database keeps none (its parity would hold the damage). Adds the repair's lines and
// what went wrong to `said`; false when a step asked for failed (the repair, the parity file).
bool FinishCtdbCheck(ripping::CtdbRipCheck& check, const RipOptions& options, const QString& folder,
                     QStringList* said);

}  // namespace qm::cli
