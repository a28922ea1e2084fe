#include "pressingsums.h"

#include <algorithm>

#include "trackchecksums.h"

namespace qm::ripping {

namespace {

constexpr size_t kSampleBytes = 4;
// The track's samples up to the last one any shift of its sector 450 within the search takes.
constexpr int64_t kDecideSamples =
    int64_t{verify::kOffsetSector + 1} * verify::kSamplesPerSector + verify::kMaxPressingOffset;
// A track whose sector matches at more shifts than this (a sound that repeats, such as a steady
// tone) is summed at the nearest ones only: each shift costs a pass over every sample.
constexpr size_t kMaxShifts = 8;

int MaxShift(const std::vector<int>& shifts) {
  int most = 0;
  for (int s : shifts) most = std::max(most, s);
  return most;
}

}  // namespace

PressingSums::PressingSums(const verify::DiscToc& toc, std::vector<verify::ArEntry> entries,
                           const std::vector<ParallelTrack>& tracks)
    : m_toc(toc), m_entries(std::move(entries)) {
  const bool noToc = toc.tracks.empty();
  for (const ParallelTrack& t : tracks) {
    Track& track = m_tracks[t.index];
    track.number = t.index + 1;
    track.samples = t.bytes / kSampleBytes;
    track.first = noToc ? track.number == 1 : track.number == toc.FirstAudioNumber();
    track.last = noToc || track.number == toc.LastAudioNumber();
  }
}

void PressingSums::TrackStarting(int32_t index) {
  std::lock_guard lock(m_mutex);
  // A track read before one that does not follow it on the disc gets none of its samples.
  if (m_previous && *m_previous != index - 1) Settle(m_tracks.at(*m_previous));
  Track& track = m_tracks.at(index);
  track.read = 0;
  track.head.clear();
  track.tail.clear();
}

void PressingSums::Pcm(int32_t index, const uint8_t* data, size_t bytes) {
  std::lock_guard lock(m_mutex);
  Track& track = m_tracks.at(index);
  const size_t count = bytes / kSampleBytes;  // the reader hands on whole sectors
  FeedPrevious(index, data, count);
  const size_t keep = verify::kMaxPressingOffset * kSampleBytes;
  if (count * kSampleBytes >= keep) {
    track.tail.assign(data + count * kSampleBytes - keep, data + count * kSampleBytes);
  } else {
    track.tail.insert(track.tail.end(), data, data + count * kSampleBytes);
    if (track.tail.size() > keep)
      track.tail.erase(track.tail.begin(), track.tail.end() - static_cast<ptrdiff_t>(keep));
  }
  if (track.sums) {
    track.sums->Add(track.read + 1, data, count);
    track.read += static_cast<int64_t>(count);
    return;
  }
  track.head.insert(track.head.end(), data, data + count * kSampleBytes);
  track.read += static_cast<int64_t>(count);
  if (track.read >= kDecideSamples) Decide(index, track);
}

// The track's sector 450 has been read: the shifts where it matches an entry are summed from
// here on, from the previous track's last samples and this one's first ones.
void PressingSums::Decide(int32_t index, Track& track) {
  verify::TrackChecksums sector = verify::SumsForTrack(m_toc, track.number, track.samples);
  sector.Add(track.head.data(), track.head.size());
  track.shifts = Shifts(track, sector.Values());
  track.sums.emplace(track.samples, track.first, track.last, track.shifts);
  if (const auto before = m_tracks.find(index - 1);
      before != m_tracks.end() && before->second.complete && !track.first) {
    const std::vector<uint8_t>& tail = before->second.tail;
    const auto samples = static_cast<int64_t>(tail.size() / kSampleBytes);
    track.sums->Add(1 - samples, tail.data(), size_t(samples));
    track.prevFed = samples;
  }
  track.sums->Add(1, track.head.data(), track.head.size() / kSampleBytes);
  std::vector<uint8_t>().swap(track.head);
}

std::vector<int> PressingSums::Shifts(const Track& track,
                                      const verify::ChecksumValues& values) const {
  std::vector<int> shifts;
  if (values.frame450ByOffset.size() != size_t(2 * verify::kMaxPressingOffset + 1)) return shifts;
  for (int distance = 1; distance <= verify::kMaxPressingOffset && shifts.size() < kMaxShifts;
       ++distance) {
    for (int shift : {distance, -distance}) {
      const uint32_t sum = values.frame450ByOffset[size_t(shift + verify::kMaxPressingOffset)];
      const bool matches =
          std::any_of(m_entries.begin(), m_entries.end(), [&](const verify::ArEntry& e) {
            if (track.number > static_cast<int>(e.tracks.size())) return false;
            const verify::ArTrackEntry& t = e.tracks[size_t(track.number - 1)];
            return t.confidence > 0 && t.frame450 != 0 && t.frame450 == sum;
          });
      if (matches && shifts.size() < kMaxShifts) shifts.push_back(shift);
    }
  }
  return shifts;
}

// The first samples of track `index` are the previous track's positions past its end.
void PressingSums::FeedPrevious(int32_t index, const uint8_t* data, size_t samples) {
  if (!m_previous || *m_previous != index - 1) return;
  Track& before = m_tracks.at(*m_previous);
  if (before.settled || before.nextFed < 0 || !before.sums) return;
  const int64_t need = MaxShift(before.shifts) - before.nextFed;
  const auto fed = static_cast<size_t>(std::clamp<int64_t>(need, 0, int64_t(samples)));
  before.sums->Add(static_cast<int64_t>(before.samples) + 1 + before.nextFed, data, fed);
  before.nextFed += static_cast<int64_t>(fed);
  if (before.nextFed >= MaxShift(before.shifts)) Settle(before);
}

void PressingSums::TrackRead(int32_t index, ReadEnd end) {
  std::lock_guard lock(m_mutex);
  Track& track = m_tracks.at(index);
  track.complete = end == ReadEnd::Complete && track.read == int64_t(track.samples);
  // A track shorter than the search, or one cut short, is matched on what it is.
  if (!track.complete || !track.sums) {
    track.sums.reset();
    Settle(track);
  } else if (track.last || MaxShift(track.shifts) == 0) {
    Settle(track);
  } else {
    track.nextFed = 0;  // the next track's first samples finish it
  }
  // A previous track still waiting gets no more of this one's samples.
  if (m_previous && *m_previous == index - 1) Settle(m_tracks.at(*m_previous));
  m_previous = index;
}

void PressingSums::DiscRead() {
  std::lock_guard lock(m_mutex);
  for (auto& [index, track] : m_tracks) Settle(track);
}

void PressingSums::Settle(Track& track) {
  track.settled = true;
  m_changed.notify_all();
}

bool PressingSums::WaitSettled(int32_t index, std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  const auto it = m_tracks.find(index);
  if (it == m_tracks.end()) return true;
  return m_changed.wait_for(lock, wait, [&] { return it->second.settled; });
}

std::vector<verify::ShiftedSum> PressingSums::Sums(int32_t index) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_tracks.find(index);
  if (it == m_tracks.end() || !it->second.settled || !it->second.sums) return {};
  const Track& track = it->second;
  std::vector<verify::ShiftedSum> whole;
  for (const verify::ShiftedSum& s : track.sums->Values()) {
    const bool covered = s.shift < 0 ? track.first || -s.shift <= track.prevFed
                                     : track.last || s.shift <= track.nextFed;
    if (covered) whole.push_back(s);
  }
  return whole;
}

}  // namespace qm::ripping
