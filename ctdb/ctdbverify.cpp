/*
 * Decides whether a rip matches the database, and if not, whether it can be repaired. VerifyDisc
 * deals with failed lookups and incomplete reads, keeps the entries of the disc's length, and
 * searches their CRCs for a match at some offset. A match leads to Accurate; without one
 * FromParity downloads one entry's parity and plans a repair. VerifyRepairedDisc repeats just the
 * CRC part. Entries are handled as indices into the answer, so the answer must stay unchanged
 * meanwhile.
 */
#include "ctdbverify.h"

#include <algorithm>

#include "ctdbtoc.h"
#include "parityshift.h"

namespace qm::ctdb {

namespace {

CtdbVerdict NotVerified(const QString& reason) {
  CtdbVerdict verdict;
  verdict.reason = reason;
  return verdict;
}

// The entries that describe a disc of this rip's length: their CRCs hold whatever their parity.
QVector<int> EntriesOfThisDisc(const lookup::CtdbAnswer& answer, const Layout& layout) {
  QVector<int> usable;
  for (int i = 0; i < answer.entries.size(); ++i) {
    const lookup::CtdbEntry& e = answer.entries[i];
    // An entry whose table of contents gives no audio span is passed over without an error.
    const std::optional<lookup::CtdbSpan> span = lookup::CtdbAudioSpan(e.toc, nullptr);
    if (span && span->Samples(e.toc) == layout.Samples()) usable.append(i);
  }
  // The most trusted first.
  std::stable_sort(usable.begin(), usable.end(), [&](int a, int b) {
    // The sort is stable, so entries of equal confidence keep the answer's order. Both the entry
    // named in an accurate verdict and the one whose parity is fetched depend on this order.
    return answer.entries[a].confidence > answer.entries[b].confidence;
  });
  return usable;
}

CtdbVerdict Accurate(const lookup::CtdbAnswer& answer, const QVector<int>& usable,
                     const OffsetMatch& match) {
  CtdbVerdict verdict;
  verdict.status = CtdbStatus::Accurate;
  verdict.offset = match.offset;
  // Several entries can hold the same CRC, and their confidences add up: matching entries of 3 and
  // 2 give 5. The entry recorded is the first match, which is the most trusted because `usable` is
  // sorted.
  for (int i : usable) {
    if (answer.entries[i].crc != match.crc) continue;
    verdict.confidence += answer.entries[i].confidence;
    if (verdict.entry < 0) verdict.entry = i;
  }
  return verdict;
}

CtdbVerdict FromParity(const lookup::CtdbAnswer& answer, const QVector<int>& usable,
                       const DiscCrc& crc, const ParityEncoder& parity,
                       const ParityFetch& fetchParity) {
  CtdbVerdict verdict;
  // Set at the start so that each early return below is already a complete verdict with its
  // reason; only a plan with fixes changes it.
  verdict.status = CtdbStatus::Unrepairable;
  // Only parity of the size this program computes can repair.
  const auto withParity = std::find_if(usable.begin(), usable.end(), [&](int i) {
    const lookup::CtdbEntry& e = answer.entries[i];
    return !e.parityUrl.isEmpty() && e.npar == kParityWords && e.stride == kStrideSamples;
  });
  if (withParity == usable.end()) {
    verdict.reason = QStringLiteral("the database holds no parity for this disc");
    return verdict;
  }
  // Just this one entry is tried. If its download fails, the verdict is Unrepairable even when a
  // less trusted entry also has parity, which keeps the fetch to one call at most.
  verdict.entry = *withParity;
  QString reason;
  const std::vector<uint16_t> stored =
      ParityWordsFromBytes(fetchParity(answer.entries[*withParity], &reason));
  if (stored.empty()) {
    verdict.reason = reason.isEmpty() ? QStringLiteral("the parity could not be had") : reason;
    return verdict;
  }
  // The start of the entry's parity tells another pressing's offset; without it, this one's.
  const lookup::CtdbEntry& entry = answer.entries[*withParity];
  verdict.offset = FindParityOffset(parity, crc, entry.parityHead).value_or(0);
  // The rip's parity is brought to the entry's offset before the two are compared, so the plan is
  // made in the entry's alignment. ShiftFixes must then get the same offset, to move the fixes to
  // the rip's own word positions.
  verdict.plan = PlanRepair(parity.layout(), ShiftedParity(parity, crc, verdict.offset), stored);
  ShiftFixes(verdict.offset, &verdict.plan);
  if (verdict.plan.repairable && !verdict.plan.fixes.empty()) {
    verdict.status = CtdbStatus::Repairable;
    verdict.differingSamples = verdict.plan.DifferingSamples();
  } else if (verdict.plan.repairable) {
    // The parity agrees but the CRC does not: the damage lies where the parity does not reach.
    verdict.reason = QStringLiteral("the samples differ outside the parity's reach");
  } else {
    verdict.reason = QStringLiteral("more samples differ than the parity can correct");
  }
  return verdict;
}

}  // namespace

QString CtdbVerdict::Text() const {
  switch (status) {
    case CtdbStatus::Accurate:
      return QStringLiteral("CTDB: accurately ripped (confidence %1)").arg(confidence);
    case CtdbStatus::Repairable:
      return QStringLiteral("CTDB: differs in %1 samples, can be repaired").arg(differingSamples);
    case CtdbStatus::Unrepairable: return QStringLiteral("CTDB: differs, cannot be repaired");
    case CtdbStatus::NotInDatabase: return QStringLiteral("CTDB: not in database");
    case CtdbStatus::NotVerified: break;
  }
  // NotVerified leaves the switch to get here, and is the one status whose text includes the
  // reason.
  return QStringLiteral("CTDB: not verified: ") + reason;
}

QString CtdbVerdict::StatusName() const {
  switch (status) {
    case CtdbStatus::Accurate: return QStringLiteral("accurate");
    case CtdbStatus::Repairable: return QStringLiteral("repairable");
    case CtdbStatus::Unrepairable: return QStringLiteral("unrepairable");
    case CtdbStatus::NotInDatabase: return QStringLiteral("not_in_database");
    case CtdbStatus::NotVerified: break;
  }
  return QStringLiteral("not_verified");
}

CtdbVerdict VerifyDisc(const lookup::CtdbAnswer& answer, const DiscCrc& crc,
                       const ParityEncoder& parity, const ParityFetch& fetchParity) {
  // The lookup's outcome is judged before the completeness of the read, so a disc the database
  // does not know is reported as such even when its audio was not read whole.
  switch (answer.status) {
    case lookup::CtdbLookupStatus::Failed:
    case lookup::CtdbLookupStatus::Off: return NotVerified(answer.reason);
    case lookup::CtdbLookupStatus::NotFound: {
      CtdbVerdict verdict;
      verdict.status = CtdbStatus::NotInDatabase;
      return verdict;
    }
    case lookup::CtdbLookupStatus::Found: break;
  }
  if (!crc.Complete() || !parity.Complete())
    return NotVerified(QStringLiteral("the disc's audio was not read whole"));
  const QVector<int> usable = EntriesOfThisDisc(answer, crc.layout());
  CtdbVerdict verdict;
  if (usable.isEmpty()) {
    // The database answered, but with no entry of this length, which counts the same as not being
    // found.
    verdict.status = CtdbStatus::NotInDatabase;
  } else {
    std::vector<uint32_t> crcs;
    for (int i : usable) crcs.push_back(answer.entries[i].crc);
    const std::optional<OffsetMatch> match = crc.FindOffset(crcs);
    // A CRC match at any offset settles the matter, so parity is downloaded only for a rip that
    // matches no entry.
    verdict = match ? Accurate(answer, usable, *match)
                    : FromParity(answer, usable, crc, parity, fetchParity);
  }
  // Filled in last because both branches above replace the whole verdict.
  verdict.entries = usable.size();
  return verdict;
}

std::optional<CtdbVerdict> VerifyRepairedDisc(const lookup::CtdbAnswer& answer,
                                              const DiscCrc& crc) {
  // No value means that the repair is not confirmed, whether for want of entries, of a complete
  // read or of a matching CRC. Parity is not consulted here.
  if (answer.status != lookup::CtdbLookupStatus::Found || !crc.Complete()) return std::nullopt;
  const QVector<int> usable = EntriesOfThisDisc(answer, crc.layout());
  std::vector<uint32_t> crcs;
  for (int i : usable) crcs.push_back(answer.entries[i].crc);
  const std::optional<OffsetMatch> match = crc.FindOffset(crcs);
  if (!match) return std::nullopt;
  CtdbVerdict verdict = Accurate(answer, usable, *match);
  verdict.entries = usable.size();
  return verdict;
}

}  // namespace qm::ctdb
