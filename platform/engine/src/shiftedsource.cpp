#include "shiftedsource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "enginecore.h"

namespace qm::engine {

namespace {

std::mutex g_offsetMutex;
std::map<DWORD, int> g_offsets;  // drives without an entry read at offset 0

// Reads the disc's bytes [start, start + bytes) through per-track readers opened on demand;
// positions outside every audio track and the area before track 1 stay zero.
class ShiftedSource : public SectorSource {
 public:
  ShiftedSource(CdDrive& drive, std::vector<TrackEntry> toc, uint32_t track, int offset)
      : m_drive(drive), m_toc(std::move(toc)), m_track(track), m_offset(offset) {
    for (uint32_t t = 0; t < m_toc.size(); ++t)
      if (m_toc[t].audio) m_areas[t] = m_toc[t];
    // The sectors before track 1 hold the disc's first samples, hidden audio or silence.
    TrackEntry hidden;
    if (HiddenArea(m_toc, &hidden)) m_areas[kHiddenTrack] = hidden;
  }

  // Opens the track's own reader up front, so a failure shows when the track is opened; neighbours
  // are opened at the first read that reaches them.
  bool OpenOwnTrack(int* error) { return Source(m_track, error) != nullptr; }

  // Runs on the thread that reads the stream.
  int Read(uint32_t first, uint32_t count, uint8_t* out, int* error) override {
    const TrackEntry& own = m_areas.at(m_track);
    if (first >= own.sectors) return 0;
    count = std::min(count, own.sectors - first);
    const int64_t start =
        (int64_t{own.firstLsn} + first) * kSectorBytes + int64_t{m_offset} * kSampleBytes;
    std::memset(out, 0, size_t{count} * kSectorBytes);
    for (const auto& [t, area] : m_areas)
      if (!CopyOverlap(t, start, size_t{count} * kSectorBytes, out, error)) return -1;
    return static_cast<int>(count);
  }

  // Each reader's issues, counted from this track's first sector.
  std::vector<ReadIssue> Issues() const override {
    std::vector<ReadIssue> all;
    for (const auto& [track, source] : m_sources) {
      const int32_t shift = m_areas.at(track).firstLsn - m_areas.at(m_track).firstLsn;
      for (ReadIssue issue : source->Issues()) {
        issue.sector += shift;
        // A neighbour's issues count where this track's samples come from: from the sector
        // before its first to the one after its last, as far as the offset reaches.
        if (issue.sector >= -1 && issue.sector <= static_cast<int32_t>(m_areas.at(m_track).sectors))
          all.push_back(issue);
      }
    }
    return all;
  }

 private:
  SectorSource* Source(uint32_t track, int* error) {
    auto& slot = m_sources[track];
    if (!slot) slot = m_drive.OpenTrack(track, error);
    return slot.get();
  }

  // Copies the part of track t that lies in [start, start + bytes) to its place in out.
  bool CopyOverlap(uint32_t t, int64_t start, size_t bytes, uint8_t* out, int* error) {
    const int64_t trackStart = int64_t{m_areas.at(t).firstLsn} * kSectorBytes;
    const int64_t trackEnd = trackStart + int64_t{m_areas.at(t).sectors} * kSectorBytes;
    const int64_t from = std::max(start, trackStart);
    const int64_t to = std::min(start + static_cast<int64_t>(bytes), trackEnd);
    if (from >= to) return true;
    const auto firstSector = static_cast<uint32_t>((from - trackStart) / kSectorBytes);
    const auto endSector =
        static_cast<uint32_t>((to - trackStart + kSectorBytes - 1) / kSectorBytes);
    std::vector<uint8_t> sectors(size_t{endSector - firstSector} * kSectorBytes);
    SectorSource* source = Source(t, error);
    if (!source) return false;
    for (uint32_t done = 0; done < endSector - firstSector;) {
      const int got = source->Read(firstSector + done, endSector - firstSector - done,
                                   sectors.data() + size_t{done} * kSectorBytes, error);
      if (got < 0) return false;
      if (got == 0) break;  // a short track: the rest stays silent
      done += static_cast<uint32_t>(got);
    }
    const int64_t skip = from - trackStart - int64_t{firstSector} * kSectorBytes;
    std::memcpy(out + (from - start), sectors.data() + skip, static_cast<size_t>(to - from));
    return true;
  }

  CdDrive& m_drive;
  std::vector<TrackEntry> m_toc;
  uint32_t m_track;
  int m_offset;
  std::map<uint32_t, TrackEntry> m_areas;  // every area with audio: the tracks, the hidden area
  std::map<uint32_t, std::unique_ptr<SectorSource>> m_sources;
};

}  // namespace

int ReadOffset(DWORD drive) {
  std::lock_guard lock(g_offsetMutex);
  auto it = g_offsets.find(drive);
  return it == g_offsets.end() ? 0 : it->second;
}

bool SetReadOffset(DWORD drive, int samples) {
  // Both limits are themselves allowed; a value outside them leaves the stored offset unchanged.
  if (samples < -BASS_CD_OFFSET_MAX || samples > BASS_CD_OFFSET_MAX) return false;
  std::lock_guard lock(g_offsetMutex);
  g_offsets[drive] = samples;
  return true;
}

void ResetReadOffsets() {
  std::lock_guard lock(g_offsetMutex);
  g_offsets.clear();
}

std::unique_ptr<SectorSource> OpenShiftedTrack(CdDrive& drive, std::vector<TrackEntry> toc,
                                               uint32_t track, int offsetSamples, int* error) {
  auto source = std::make_unique<ShiftedSource>(drive, std::move(toc), track, offsetSamples);
  if (!source->OpenOwnTrack(error)) return nullptr;
  return source;
}

}  // namespace qm::engine

using namespace qm::engine;

extern "C" {

BOOL BASS_CD_SetOffset(DWORD drive, int samples) {
  if (!GetDrive(drive)) return Fail(BASS_ERROR_DEVICE, FALSE);
  return SetReadOffset(drive, samples) ? Fail(BASS_OK, TRUE) : Fail(BASS_ERROR_ILLPARAM, FALSE);
}

// Unlike the setter this does not check the drive, so an unknown number gives 0, the same as a
// drive with no offset set.
int BASS_CD_GetOffset(DWORD drive) {
  return ReadOffset(drive);
}

}  // extern "C"
