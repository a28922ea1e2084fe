#include "ctdbripcheck.h"

#include <algorithm>

#include "ctdbreport.h"
#include "disccheck.h"
#include "disccrc.h"
#include "parityencoder.h"
#include "ripproof.h"
#include "ripreport.h"

namespace qm::ripping {

CtdbRipCheck::CtdbRipCheck(bool lookupsOn, bool keepParity)
    : m_lookups(lookupsOn), m_sum(lookupsOn || keepParity) {}

void CtdbRipCheck::ReadDisc(DWORD drive) {
  QString error;
  if (const std::optional<lookup::DiscToc> toc = lookup::ReadToc(drive, &error)) {
    m_toc = *toc;
    m_check = ctdb::DiscCheck::ForToc(m_toc, &error);
  }
  if (!m_check) {
    m_why = error;
    return;
  }
  m_nextLba = m_check->StartLba();
  m_tocId = m_check->TocId();
  m_why.clear();
  if (!m_sum) Broken(QStringLiteral("lookups are off"));
}

CtdbRipCheck::~CtdbRipCheck() = default;

const lookup::TocTrack* CtdbRipCheck::TocTrackOf(int32_t index) const {
  for (const lookup::TocTrack& t : m_toc.tracks)
    if (t.number == index + 1) return &t;
  return nullptr;
}

void CtdbRipCheck::Broken(const QString& why) {
  m_feeding = false;
  if (m_why.isEmpty()) m_why = why;
  m_check.reset();  // the parity thread stops: nothing more is summed
}

// The tracks must follow one another from the audio's first sector, as the database sums them.
void CtdbRipCheck::TrackStarting(int32_t index) {
  if (!m_check) return;
  const lookup::TocTrack* track = TocTrackOf(index);
  if (!track || track->data) return;
  if (track->lba != m_nextLba) {
    // A disc whose audio opens before track 1 (a hidden track) is summed from sector 0.
    const auto first = std::find_if(m_toc.tracks.begin(), m_toc.tracks.end(),
                                    [](const lookup::TocTrack& t) { return !t.data; });
    Broken(&*first == track && track->lba > m_nextLba
               ? QStringLiteral("the audio before track %1 was not ripped").arg(track->number)
               : QStringLiteral("not every track of the disc was ripped"));
    return;
  }
  m_feeding = true;
}

void CtdbRipCheck::Pcm(int32_t /*index*/, const uint8_t* data, size_t bytes) {
  if (!m_feeding) return;
  // A last track read past the audio's end (an enhanced CD's session gap) adds nothing.
  const uint64_t room = m_check->layout().Bytes() - m_fed;
  const size_t take = size_t(std::min<uint64_t>(room, bytes));
  if (take == 0) return;
  m_check->Observer().Add(data, take);
  m_fed += take;
}

void CtdbRipCheck::TrackRead(int32_t index, ReadEnd end) {
  if (!m_feeding) return;
  m_feeding = false;
  if (end != ReadEnd::Complete) {
    Broken(end == ReadEnd::Stopped ? QStringLiteral("the rip was stopped")
                                   : QStringLiteral("a track could not be read"));
    return;
  }
  const lookup::TocTrack* track = TocTrackOf(index);
  const auto next = std::find_if(m_toc.tracks.begin(), m_toc.tracks.end(),
                                 [&](const lookup::TocTrack& t) { return t.lba > track->lba; });
  m_nextLba = next == m_toc.tracks.end() ? m_toc.leadOutLba : next->lba;
}

// Asks the database only for a disc read whole: for a part of it there is nothing to compare.
void CtdbRipCheck::DiscRead() {
  m_verdict = {};
  if (m_check && m_fed < m_check->layout().Bytes())
    Broken(QStringLiteral("not every track of the disc was ripped"));
  if (!m_check) {
    m_verdict.reason = m_why;
    return;
  }
  m_verdict = m_check->Verify(m_lookups);
  m_crc = m_check->Observer().Crc().Crc(0);
}

void CtdbRipCheck::Attach(RipProof& proof, RipRepairer repair) {
  proof.AddReportStep([this, repair = std::move(repair)](verify::RipReport& report) {
    if (!repair || !Repairable()) return CompleteReport(report);
    TakeRepair(repair(report));
    CompleteReport(report, &*m_repair);
  });
}

// Once repaired the files are the good copy: the verdict and the CRC become theirs.
void CtdbRipCheck::TakeRepair(RipRepairDone repair) {
  m_repair = std::move(repair);
  if (!m_repair->repaired || !m_check || !m_repair->crc) return;
  if (std::optional<ctdb::CtdbVerdict> verdict = m_check->VerifyRepaired(*m_repair->crc)) {
    m_verdict = *verdict;
    m_crc = m_repair->crc->Crc(0);
  }
}

std::vector<uint16_t> CtdbRipCheck::GoodParity() const {
  return m_check ? ctdb::ParityWordsFromBytes(m_check->FetchedParity()) : std::vector<uint16_t>{};
}

QByteArray CtdbRipCheck::KeptParityFile() {
  if (m_repair && m_repair->repaired) return m_repair->parityFile;
  return m_check ? m_check->KeptParityFile() : QByteArray();
}

// A track AccurateRip could not vouch for is confirmed when the disc is accurate, or when the
// repair the parity worked out changes none of its samples.
bool CtdbRipCheck::Confirms(int number) const {
  if (!m_check) return false;
  const ctdb::CtdbStatus status = m_verdict.status;
  if (status != ctdb::CtdbStatus::Accurate && status != ctdb::CtdbStatus::Repairable) return false;
  const auto at = std::find_if(m_toc.tracks.begin(), m_toc.tracks.end(),
                               [&](const lookup::TocTrack& t) { return t.number == number; });
  if (at == m_toc.tracks.end() || at->data) return false;
  const int start = m_check->StartLba();
  const int end = std::next(at) == m_toc.tracks.end() ? m_toc.leadOutLba : std::next(at)->lba;
  const uint64_t first = uint64_t(at->lba - start) * ctdb::kSamplesPerSector;
  const uint64_t last = std::min<uint64_t>(uint64_t(end - start) * ctdb::kSamplesPerSector,
                                           m_check->layout().Samples());
  if (status == ctdb::CtdbStatus::Accurate) return first < last;
  return std::none_of(
      m_verdict.plan.fixes.begin(), m_verdict.plan.fixes.end(),
      [&](const ctdb::WordFix& fix) { return fix.word / 2 >= first && fix.word / 2 < last; });
}

void CtdbRipCheck::CompleteReport(verify::RipReport& report, const RipRepairDone* repair) const {
  report.ctdb =
      ctdb::LogSection(m_tocId.isEmpty() ? QStringLiteral("not known") : m_tocId, m_crc, m_verdict);
  const bool repaired = repair && repair->repaired;
  if (repair) {
    const QStringList lines =
        repaired ? repair->lines : QStringList{QStringLiteral("failed: ") + repair->error};
    for (const QString& line : lines)
      report.ctdb += QStringLiteral("  %1 %2\n").arg(QStringLiteral("Repaired:"), -16).arg(line);
  }
  for (verify::RippedTrack& t : report.tracks) {
    const verify::ArStatus ar = t.accurateRip.status;
    t.ctdbConfirmed =
        t.written &&
        (ar == verify::ArStatus::NotAccurate || ar == verify::ArStatus::NotInDatabase) &&
        (repaired || Confirms(t.number));
  }
}

}  // namespace qm::ripping
