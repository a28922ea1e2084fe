#include "paranoiasource.h"

#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "cdiodisc.h"

namespace qm::engine {
namespace {

// Retries of one sector before paranoia gives up on it.
constexpr int kMaxRetries = 20;

// Paranoia's callback carries no user data: the reading source points this at its counter for
// the length of one read. Runs on the thread that reads the stream.
thread_local std::atomic<uint32_t>* t_problems = nullptr;

// Re-read mismatches it had to settle by dropping or duplicating bytes, read errors and
// skipped positions are suspicious; plain verification and jitter fixes are not.
void CountProblem(long, paranoia_cb_mode_t mode) {
  switch (mode) {
    case PARANOIA_CB_READERR:
    case PARANOIA_CB_SKIP:
    case PARANOIA_CB_FIXUP_DROPPED:
    case PARANOIA_CB_FIXUP_DUPED:
    case PARANOIA_CB_SCRATCH:
    case PARANOIA_CB_REPAIR:
      if (t_problems) ++*t_problems;
      break;
    default: break;
  }
}

struct ParanoiaDeleter {
  void operator()(cdrom_paranoia_t* p) const { cdio_paranoia_free(p); }
};
// Closes the paranoia drive but leaves the libcdio handle to its own owner.
struct CddaDeleter {
  void operator()(cdrom_drive_t* d) const { cdio_cddap_close_no_free_cdio(d); }
};

class ParanoiaSource : public SectorSource {
 public:
  ParanoiaSource(const TrackEntry& track) : m_firstLsn(track.firstLsn), m_sectors(track.sectors) {}

  bool Open(const std::string& device) {
    InstallCdioLogHandler();
    m_cdio.reset(cdio_open(device.c_str(), DRIVER_LINUX));
    if (!m_cdio) return false;
    m_drive.reset(cdio_cddap_identify_cdio(m_cdio.get(), CDDA_MESSAGE_FORGETIT, nullptr));
    if (!m_drive || cdio_cddap_open(m_drive.get()) != 0) return false;
    m_paranoia.reset(cdio_paranoia_init(m_drive.get()));
    if (!m_paranoia) return false;
    cdio_paranoia_modeset(m_paranoia.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    return true;
  }

  // Runs on the thread that reads the stream.
  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    if (first >= m_sectors) return 0;
    count = std::min(count, m_sectors - first);
    if (first != m_position) {
      cdio_paranoia_seek(m_paranoia.get(), m_firstLsn + static_cast<int32_t>(first), SEEK_SET);
      m_position = first;
    }
    t_problems = &m_problems;
    for (uint32_t i = 0; i < count; ++i) {
      const int16_t* sector =
          cdio_paranoia_read_limited(m_paranoia.get(), CountProblem, kMaxRetries);
      if (!sector) {
        // Paranoia's position is unknown now: seek again before the next read.
        m_position = UINT32_MAX;
        t_problems = nullptr;
        if (i > 0) return static_cast<int>(i);
        *error = BASS_ERROR_NOCD;
        return -1;
      }
      std::memcpy(out + size_t{i} * kSectorBytes, sector, kSectorBytes);
      ++m_position;
    }
    t_problems = nullptr;
    return static_cast<int>(count);
  }

  uint32_t Problems() const override { return m_problems; }

 private:
  // Declared in release order: paranoia, then the drive, then the libcdio handle.
  CdioPtr m_cdio;
  std::unique_ptr<cdrom_drive_t, CddaDeleter> m_drive;
  std::unique_ptr<cdrom_paranoia_t, ParanoiaDeleter> m_paranoia;
  int32_t m_firstLsn;
  uint32_t m_sectors;
  uint32_t m_position = 0;
  std::atomic<uint32_t> m_problems{0};
};

}  // namespace

std::unique_ptr<SectorSource> OpenParanoiaSource(const std::string& device, const TrackEntry& track,
                                                 int* error) {
  auto source = std::make_unique<ParanoiaSource>(track);
  if (!source->Open(device)) {
    *error = BASS_ERROR_NOCD;
    return nullptr;
  }
  return source;
}

}  // namespace qm::engine
