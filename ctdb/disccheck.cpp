/*
 * Carries one disc from its table of contents to a verdict. ForToc builds the check, the reader
 * feeds the observer, and Verify closes the observer, asks the database and keeps the answer and
 * any parity for a later repair. KeptParityFile uses the same sums without a lookup.
 */
#include "disccheck.h"

#include "ctdbtoc.h"
#include "parityfile.h"

namespace qm::ctdb {

DiscCheck::DiscCheck(const lookup::DiscToc& toc, const QString& tocId, int startLba,
                     const Layout& layout)
    : m_toc(toc),
      m_tocId(tocId),
      m_startLba(startLba),
      m_layout(layout),
      m_observer(std::make_unique<DiscObserver>(layout)) {}

std::unique_ptr<DiscCheck> DiscCheck::ForToc(const lookup::DiscToc& toc, QString* error) {
  const std::optional<lookup::CtdbSpan> span = lookup::CtdbAudioSpan(toc, error);
  const std::optional<QString> id = lookup::CtdbTocId(toc, error);
  if (!span || !id) return nullptr;
  const std::optional<Layout> layout = Layout::ForSamples(span->Samples(toc), error);
  if (!layout) return nullptr;
  // Plain new, because make_unique cannot reach the private constructor.
  return std::unique_ptr<DiscCheck>(new DiscCheck(toc, *id, span->StartLba(toc), *layout));
}

CtdbVerdict DiscCheck::Verify(bool lookupsOn, int timeoutMs) {
  // The sums are read only after Finish. The timeout is then given to the lookup and to the parity
  // download separately, so the two together may take twice as long.
  m_observer->Finish();
  m_answer = lookup::LookUpCtdb(m_toc, lookupsOn, timeoutMs);
  return VerifyDisc(m_answer, m_observer->Crc(), m_observer->Parity(),
                    [&](const lookup::CtdbEntry& entry, QString* reason) {
                      const lookup::ParityDownload got =
                          lookup::FetchCtdbParity(entry, kParityBytes, lookupsOn, timeoutMs);
                      *reason = got.reason;
                      m_fetched = got.parity;
                      return got.parity;
                    });
}

QByteArray DiscCheck::KeptParityFile() {
  m_observer->Finish();
  const std::optional<uint32_t> crc = m_observer->Crc().Crc(0);
  // A parity file needs both the CRC at offset 0 and the complete parity; if either is lacking the
  // result is empty.
  if (!crc || !m_observer->Parity().Complete()) return {};
  return ParityFileBytes(m_observer->Parity().Bytes(), *crc);
}

}  // namespace qm::ctdb
