#include "paranoiasource.h"

#include <algorithm>
#include <mutex>

namespace qm::engine {
namespace {

class ParanoiaSource : public SectorSource {
 public:
  ParanoiaSource(std::shared_ptr<DiscReader> reader, const TrackEntry& track, DWORD mode)
      : m_reader(std::move(reader)),
        m_firstLsn(track.firstLsn),
        m_sectors(track.sectors),
        m_mode(mode) {}

  // Runs on the thread that reads the stream.
  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    if (first >= m_sectors) return 0;
    count = std::min(count, m_sectors - first);
    std::vector<ReadIssue> issues;
    {
      std::lock_guard lock(m_mutex);
      issues = m_issues;
    }
    const int got = m_reader->Read(m_firstLsn + static_cast<int32_t>(first), count, out, m_mode,
                                   m_firstLsn, &issues);
    // Paranoia reads ahead of the track and behind it; what it found there is another track's.
    std::erase_if(issues, [&](const ReadIssue& issue) {
      return issue.sector < 0 || issue.sector >= static_cast<int32_t>(m_sectors);
    });
    {
      std::lock_guard lock(m_mutex);
      m_issues = std::move(issues);
    }
    if (got < 0) *error = BASS_ERROR_NOCD;
    return got;
  }

  std::vector<ReadIssue> Issues() const override {
    std::lock_guard lock(m_mutex);
    return m_issues;
  }

 private:
  std::shared_ptr<DiscReader> m_reader;
  int32_t m_firstLsn;
  uint32_t m_sectors;
  DWORD m_mode;
  mutable std::mutex m_mutex;  // the issues, which any thread may ask for
  std::vector<ReadIssue> m_issues;
};

}  // namespace

std::unique_ptr<SectorSource> OpenParanoiaSource(std::shared_ptr<DiscReader> reader,
                                                 const TrackEntry& track, DWORD mode) {
  return std::make_unique<ParanoiaSource>(std::move(reader), track, mode);
}

}  // namespace qm::engine
