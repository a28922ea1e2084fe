#include "discreader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qm::engine {
namespace {

// Retries of one sector before paranoia gives up on it.
constexpr int kMaxRetries = 20;
constexpr long kWordsPerSector = CDIO_CD_FRAMESIZE_RAW / 2;

std::atomic<uint64_t> g_paranoiaInstances{0};

// Where paranoia's callback, which carries no user data, records what it reports: set by the
// reader for the length of one read, on the thread that reads.
struct IssueSink {
  std::mutex* mutex;
  std::vector<ReadIssue>* issues;
};
thread_local IssueSink* t_sink = nullptr;

void AddIssue(IssueSink& sink, int32_t lsn, DWORD kind) {
  const ReadIssue issue{lsn, kind};
  std::lock_guard lock(*sink.mutex);
  if (std::find(sink.issues->begin(), sink.issues->end(), issue) == sink.issues->end())
    sink.issues->push_back(issue);
}

// Read errors, skipped positions and mismatches paranoia could not settle are issues. Jitter it
// corrected, by moving reads against each other or by dropping and duplicating bytes at the
// seams, is not: the samples it delivers are the disc's.
void RecordIssue(long inpos, paranoia_cb_mode_t mode) {
  if (!t_sink) return;
  const auto lsn = static_cast<int32_t>(inpos / kWordsPerSector);
  switch (mode) {
    case PARANOIA_CB_READERR: AddIssue(*t_sink, lsn, BASS_CD_ISSUE_READERROR); break;
    case PARANOIA_CB_SKIP: AddIssue(*t_sink, lsn, BASS_CD_ISSUE_SKIP); break;
    case PARANOIA_CB_SCRATCH:
    case PARANOIA_CB_REPAIR: AddIssue(*t_sink, lsn, BASS_CD_ISSUE_MISMATCH); break;
    default: break;
  }
}

class SinkScope {
 public:
  explicit SinkScope(IssueSink* sink) { t_sink = sink; }
  ~SinkScope() { t_sink = nullptr; }
  SinkScope(const SinkScope&) = delete;
  SinkScope& operator=(const SinkScope&) = delete;
};

}  // namespace

uint64_t ParanoiaInstancesMade() {
  return g_paranoiaInstances.load();
}

std::shared_ptr<DiscReader> DiscReader::Open(CdioPtr cdio, const ReadHookFactory& hook) {
  std::shared_ptr<DiscReader> reader(new DiscReader());
  if (!reader->Init(std::move(cdio), hook)) return nullptr;
  return reader;
}

DiscReader::~DiscReader() {
  // Paranoia first, then the hook that reads for the drive, then the drive.
  m_paranoia.reset();
  m_hook.reset();
}

bool DiscReader::Init(CdioPtr cdio, const ReadHookFactory& hook) {
  m_cdio = std::move(cdio);
  if (!m_cdio) return false;
  m_drive.reset(cdio_cddap_identify_cdio(m_cdio.get(), CDDA_MESSAGE_FORGETIT, nullptr));
  if (!m_drive || cdio_cddap_open(m_drive.get()) != 0) return false;
  if (hook) m_hook = hook(m_drive.get());
  return NewParanoia();
}

bool DiscReader::NewParanoia() {
  m_paranoia.reset(cdio_paranoia_init(m_drive.get()));
  m_cursor = INT32_MIN;
  m_lastLsn = INT32_MIN;
  if (!m_paranoia) return false;
  ++g_paranoiaInstances;
  cdio_paranoia_modeset(m_paranoia.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
  return true;
}

std::vector<ReadIssue> DiscReader::Issues(int32_t first, uint32_t count) const {
  std::vector<ReadIssue> found;
  std::lock_guard lock(m_issuesMutex);
  for (ReadIssue issue : m_issues) {
    if (issue.sector < first || issue.sector - first >= static_cast<int64_t>(count)) continue;
    issue.sector -= first;
    found.push_back(issue);
  }
  return found;
}

void DiscReader::ColdStart(uint32_t flushSectors) {
  std::lock_guard lock(m_mutex);
  {
    std::lock_guard issuesLock(m_issuesMutex);
    m_issues.clear();
  }
  const lsn_t first = cdio_cddap_disc_firstsector(m_drive.get());
  const lsn_t last = cdio_cddap_disc_lastsector(m_drive.get());
  if (flushSectors && first >= 0 && last > first) {
    // Away from where the reads were: the disc's end after its first half, else its start.
    const lsn_t count = std::min<lsn_t>(static_cast<lsn_t>(flushSectors), last - first + 1);
    const bool nearStart = m_lastLsn == INT32_MIN || m_lastLsn < first + (last - first) / 2;
    const lsn_t from = nearStart ? last + 1 - count : first;
    const auto run = std::max(1, m_drive->nsectors);
    std::vector<uint8_t> scratch(size_t(run) * kSectorBytes);
    // What cannot be read there changes nothing: the cache holds something else either way.
    for (lsn_t at = from; at < from + count; at += run)
      cdio_cddap_read(m_drive.get(), scratch.data(), at, std::min<lsn_t>(run, from + count - at));
  }
  NewParanoia();
}

bool DiscReader::SetSpeed(DWORD speed) {
  std::lock_guard lock(m_mutex);
  return cdio_cddap_speed_set(m_drive.get(), speed == 0 ? -1 : static_cast<int>(speed)) == 0;
}

int DiscReader::Read(int32_t lsn, uint32_t count, uint8_t* out, DWORD mode) {
  std::lock_guard lock(m_mutex);
  if (!m_paranoia) return -1;
  IssueSink sink{&m_issuesMutex, &m_issues};
  const SinkScope scope(&sink);
  return mode == BASS_CD_READ_BURST ? ReadBurst(lsn, count, out) : ReadSecure(lsn, count, out);
}

int DiscReader::ReadSecure(int32_t lsn, uint32_t count, uint8_t* out) {
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t at = lsn + static_cast<int32_t>(i);
    uint8_t* to = out + size_t{i} * kSectorBytes;
    if (at == m_lastLsn && m_cursor == at + 1) {
      std::memcpy(to, m_lastSector.data(), kSectorBytes);
      continue;
    }
    if (m_cursor != at) {
      cdio_paranoia_seek(m_paranoia.get(), at, SEEK_SET);
      m_cursor = at;
    }
    const int16_t* sector = cdio_paranoia_read_limited(m_paranoia.get(), RecordIssue, kMaxRetries);
    if (!sector) {
      // Paranoia's position is unknown now: seek again before the next read.
      m_cursor = INT32_MIN;
      return i > 0 ? static_cast<int>(i) : -1;
    }
    std::memcpy(to, sector, kSectorBytes);
    m_lastSector.assign(to, to + kSectorBytes);
    m_lastLsn = at;
    ++m_cursor;
  }
  return static_cast<int>(count);
}

// One read of each sector, as the drive gives it. A run that fails is read again sector by
// sector, so that only the sectors that cannot be read become silence.
int DiscReader::ReadBurst(int32_t lsn, uint32_t count, uint8_t* out) {
  const auto run = static_cast<uint32_t>(std::max(1, m_drive->nsectors));
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(run, count - done);
    const int32_t at = lsn + static_cast<int32_t>(done);
    uint8_t* to = out + size_t{done} * kSectorBytes;
    if (cdio_cddap_read(m_drive.get(), to, at, n) != static_cast<long>(n)) {
      for (uint32_t s = 0; s < n; ++s) {
        uint8_t* sector = to + size_t{s} * kSectorBytes;
        if (cdio_cddap_read(m_drive.get(), sector, at + static_cast<int32_t>(s), 1) == 1) continue;
        std::memset(sector, 0, kSectorBytes);
        AddIssue(*t_sink, at + static_cast<int32_t>(s), BASS_CD_ISSUE_READERROR);
      }
    }
    done += n;
  }
  return static_cast<int>(count);
}

}  // namespace qm::engine
