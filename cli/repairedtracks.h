// A rip's report brought up to date after a repair rewrote some of its files: the rewritten
// tracks' checksums summed again from their corrected samples and judged again by AccurateRip's
// answer, so that the log and the report describe the files as they now are.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "ardatabase.h"
#include "ctdbripcheck.h"
#include "repaircommand.h"
#include "ripreport.h"
#include "trackchecksums.h"

namespace qm::ripping {
class RipProof;
}

namespace qm::cli {

// New, empty sums for disc track `number`, with the skips the rip used.
using TrackSumsFor = std::function<std::unique_ptr<verify::TrackChecksums>(int number)>;
// AccurateRip's result for a track with these sums, from the answer the rip already had.
using TrackJudge = std::function<verify::ArTrackResult(int number, const verify::ChecksumValues&)>;

// Each track of `report` whose file (in `folder`) is one of `rewritten` is summed again and
// judged again; a file that cannot be read keeps its values and is named in the result.
QStringList ResumRewrittenTracks(verify::RipReport& report, const QString& folder,
                                 const QStringList& rewritten, const TrackSumsFor& sumsFor,
                                 const TrackJudge& judge);

// The same for a rip's report after `done`, by the rip's own sums and AccurateRip answer (no
// second request); a file that cannot be read again leaves a note in the log.
void ResumRepairedTracks(verify::RipReport& report, const QString& folder, const RepairResult& done,
                         ripping::RipProof& proof);

// What the rip's check of the whole disc takes of a repair.
ripping::RipRepairDone RepairDoneOf(const RepairResult& done);

}  // namespace qm::cli
