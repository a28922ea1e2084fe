/*
 * Presents one track of a disc as a sector source, turning sector numbers counted from the track's
 * start into disc positions for a shared reader.
 */
#include "paranoiasource.h"

#include <algorithm>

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
    // Cannot wrap, as first is below m_sectors here; in a 100-sector track, 20 sectors asked from
    // 90 become 10.
    count = std::min(count, m_sectors - first);
    const int got = m_reader->Read(m_firstLsn + static_cast<int32_t>(first), count, out, m_mode);
    // Every negative result becomes this one code; otherwise *error is left untouched.
    if (got < 0) *error = BASS_ERROR_NOCD;
    return got;
  }

  std::vector<ReadIssue> Issues() const override { return m_reader->Issues(m_firstLsn, m_sectors); }

 private:
  // Shared ownership keeps the reader alive as long as this source.
  std::shared_ptr<DiscReader> m_reader;
  int32_t m_firstLsn;
  uint32_t m_sectors;
  DWORD m_mode;
};

}  // namespace

std::unique_ptr<SectorSource> OpenParanoiaSource(std::shared_ptr<DiscReader> reader,
                                                 const TrackEntry& track, DWORD mode) {
  return std::make_unique<ParanoiaSource>(std::move(reader), track, mode);
}

}  // namespace qm::engine
