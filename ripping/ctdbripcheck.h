// The CUETools database's check of the disc a rip reads, as one more observer of the rip's one
// read: the audio tracks' PCM goes in as the reader hands it on, in disc order from the audio's
// first sector (the CRC on the reader's thread, the parity on a thread of its own), the database
// is asked once after the last track, and the verdict completes the rip's report: the log's own
// section and the tracks the check confirms where AccurateRip did not.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bass.h"
#include "ctdbverify.h"
#include "lookupids.h"
#include "paralleljob.h"

namespace qm::verify {
struct RipReport;
}

namespace qm::ctdb {
class DiscCheck;
class DiscCrc;
}  // namespace qm::ctdb

namespace qm::ripping {

class RipProof;

// What a repair of the rip's files did: the lines that say which samples of which tracks were
// corrected, or why nothing was changed.
struct RipRepairDone {
  bool repaired = false;
  QStringList lines;
  QString error;
  std::shared_ptr<const ctdb::DiscCrc> crc;  // the repaired disc's, once repaired
  QByteArray parityFile;                     // the repaired rip's own, to keep beside it
};
// Repairs the files of the rip `report` describes by the check's verdict, and brings the
// repaired tracks' checksums in `report` up to date.
using RipRepairer = std::function<RipRepairDone(verify::RipReport& report)>;

class CtdbRipCheck : public PcmObserver {
 public:
  // With lookupsOn false nothing is sent, and nothing is summed unless the parity is to be kept
  // (keepParity): no verdict could use it.
  explicit CtdbRipCheck(bool lookupsOn, bool keepParity = false);
  ~CtdbRipCheck() override;

  // Reads the disc's table of contents, on the session's thread before the rip starts.
  void ReadDisc(DWORD drive);

  // On the reader thread.
  void TrackStarting(int32_t index) override;
  void Pcm(int32_t index, const uint8_t* data, size_t bytes) override;
  void TrackRead(int32_t index, ReadEnd end) override;
  void DiscRead() override;

  // The proof's report gets the verdict before its files are written; with `repair`, a rip the
  // verdict says can be repaired is repaired first, the verdict is then the repaired files' (by
  // the answer already had), and the log says what was corrected.
  void Attach(RipProof& proof, RipRepairer repair = {});

  // After the rip.
  const ctdb::CtdbVerdict& Verdict() const { return m_verdict; }
  bool Repairable() const { return m_verdict.status == ctdb::CtdbStatus::Repairable; }
  // A repair of the rip's files made after the rip (the window's): the verdict becomes the
  // repaired files' as in Attach; then CompleteReport(report, &*RepairDone()) describes them.
  void TakeRepair(RipRepairDone repair);
  // What the repair of Attach or TakeRepair did, when it ran.
  const std::optional<RipRepairDone>& RepairDone() const { return m_repair; }
  // The good copy's parity words the verdict was made against (Repairable), for the repair.
  std::vector<uint16_t> GoodParity() const;
  // The parity file of this rip to keep beside it (once repaired, of the repaired files); empty
  // unless the whole disc was read.
  QByteArray KeptParityFile();
  // Writes the log's section and marks the confirmed tracks; after a repair, its lines too (a
  // repaired rip is the good copy: every track is confirmed).
  void CompleteReport(verify::RipReport& report, const RipRepairDone* repair = nullptr) const;

 private:
  const lookup::TocTrack* TocTrackOf(int32_t index) const;
  bool Confirms(int number) const;
  void Broken(const QString& why);

  bool m_lookups;
  bool m_sum;  // the audio is summed
  lookup::DiscToc m_toc;
  std::unique_ptr<ctdb::DiscCheck> m_check;  // null once the disc cannot be checked
  QString m_tocId;
  QString m_why;       // why the disc is not checked, once it is known
  int m_nextLba = -1;  // where the next track fed must start
  bool m_feeding = false;
  uint64_t m_fed = 0;  // bytes fed, at most the layout's
  ctdb::CtdbVerdict m_verdict;
  std::optional<uint32_t> m_crc;
  std::optional<RipRepairDone> m_repair;
};

}  // namespace qm::ripping
