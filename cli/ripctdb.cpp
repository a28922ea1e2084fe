/*
 * Sets up the CUETools database check before a rip and settles its outcome afterwards.
 * StartCtdbCheck reads the disc and ties the check, with a repair if one was asked for, to the
 * proof. FinishCtdbCheck belongs after the session's run and turns the check's state into lines, a
 * status and the parity file.
 */
#include "ripctdb.h"

#include <QDir>

#include "outputfile.h"
#include "parityfile.h"
#include "repaircommand.h"
#include "repairedtracks.h"

namespace qm::cli {

std::shared_ptr<ripping::CtdbRipCheck> StartCtdbCheck(DWORD drive, const RipOptions& options,
                                                      ripping::RipProof& proof,
                                                      const QString& folder) {
  auto check = std::make_shared<ripping::CtdbRipCheck>(options.lookup.enabled, options.keepParity);
  check->ReadDisc(drive);
  ripping::RipRepairer repair;
  // Left empty without --repair. The lambda holds the check by plain pointer and the proof by
  // reference, so both must live until the repair has run.
  if (options.repair)
    repair = [check = check.get(), folder, &proof](verify::RipReport& report) {
      const ctdb::CtdbVerdict& verdict = check->Verdict();
      const RepairResult done = RepairRippedFiles(SheetOfRip(report, folder), verdict.plan,
                                                  check->GoodParity(), verdict.offset, folder);
      ResumRepairedTracks(report, folder, done, proof);
      return RepairDoneOf(done);
    };
  check->Attach(proof, std::move(repair));
  return check;
}

bool FinishCtdbCheck(ripping::CtdbRipCheck& check, const RipOptions& options, const QString& folder,
                     QStringList* said) {
  bool ok = true;
  const ctdb::CtdbStatus status = check.Verdict().status;
  if (const auto& repair = check.RepairDone(); repair && !repair->repaired) {
    said->append(QStringLiteral("not repaired: ") + repair->error);
    ok = false;
  }
  if (const auto& repair = check.RepairDone(); repair && repair->repaired)
    for (const QString& line : repair->lines) said->append(line);
  if (!options.keepParity) return ok;
  // Declining to keep parity here is no failure in itself, so `ok` is returned and only a failed
  // repair makes it false.
  if (status == ctdb::CtdbStatus::Repairable || status == ctdb::CtdbStatus::Unrepairable) {
    said->append(
        QStringLiteral("parity not kept: the rip differs from the database's copy of the disc"));
    return ok;
  }
  const QByteArray bytes = check.KeptParityFile();
  // Nothing is written without a whole read, and the step counts as failed even when the repair
  // went well.
  if (bytes.isEmpty()) {
    said->append(QStringLiteral("parity not kept: the disc's audio was not read whole"));
    return false;
  }
  ripping::FileError error;
  if (!ripping::WriteWholeFile(QDir(folder).filePath(QString::fromLatin1(ctdb::kKeptParityName)),
                               bytes, &error)) {
    said->append(QStringLiteral("parity not kept: ") + error.description);
    return false;
  }
  return ok;
}

}  // namespace qm::cli
