// The whole check of one disc for the rip's session: built from the disc's table of contents
// before the read, fed by the reader through Observer(), then Verify() after the last block
// asks the database (one lookup, and the parity only when the rip differs).
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "ctdbverify.h"
#include "discobserver.h"

namespace qm::ctdb {

class DiscCheck {
 public:
  // nullopt-like nullptr with the reason when the table of contents makes no disc the database
  // can hold (no audio, too short).
  static std::unique_ptr<DiscCheck> ForToc(const lookup::DiscToc& toc, QString* error);

  const QString& TocId() const { return m_tocId; }
  // The sector the audio fed to Observer() starts at: 0 when the disc opens with audio (a hidden
  // track before track 1 is fed too), else the first audio track's start. It runs to the audio's
  // end (before an enhanced CD's session gap), layout().Samples() stereo samples in all.
  int StartLba() const { return m_startLba; }
  const Layout& layout() const { return m_layout; }
  // The reader feeds the audio tracks' PCM here, in disc order.
  DiscObserver& Observer() { return *m_observer; }

  // Waits for the parity, then looks the disc up (nothing sent when lookupsOn is false).
  CtdbVerdict Verify(bool lookupsOn, int timeoutMs = lookup::kCtdbTimeoutMs);
  // The parity file to keep beside the rip (--keep-parity); empty unless the whole disc was read.
  QByteArray KeptParityFile();
  // After Verify: the good copy's parity it downloaded to compare with (kParityBytes), which a
  // repair checks the repaired files against; empty when none was needed or had.
  const QByteArray& FetchedParity() const { return m_fetched; }
  // After Verify: the verdict on the rip once repaired (its CRC `repaired`), by the answer
  // Verify had; nullopt when no entry holds that CRC.
  std::optional<CtdbVerdict> VerifyRepaired(const DiscCrc& repaired) const {
    return VerifyRepairedDisc(m_answer, repaired);
  }

 private:
  DiscCheck(const lookup::DiscToc& toc, const QString& tocId, int startLba, const Layout& layout);

  lookup::DiscToc m_toc;
  QString m_tocId;
  int m_startLba = 0;
  Layout m_layout;
  std::unique_ptr<DiscObserver> m_observer;
  QByteArray m_fetched;
  lookup::CtdbAnswer m_answer;  // what Verify was told
};

}  // namespace qm::ctdb
