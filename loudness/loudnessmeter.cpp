/*
 * Splits a track's PCM bytes between a loudness part and a peak part, each behind its own frame
 * joiner, and reads both back as one result. Album figures are computed from the tracks' meters
 * rather than from their results, because the gate has to see the blocks of all the tracks at
 * once.
 */
#include "loudnessmeter.h"

#include <algorithm>

namespace qm::loudness {

TrackMeter::TrackMeter() = default;
TrackMeter::~TrackMeter() = default;
TrackMeter::TrackMeter(TrackMeter&&) noexcept = default;
TrackMeter& TrackMeter::operator=(TrackMeter&&) noexcept = default;

void TrackMeter::Feed(const void* pcm, size_t bytes) {
  for (MeterPart part : {MeterPart::Loudness, MeterPart::Peak}) FeedPart(part, pcm, bytes);
}

void TrackMeter::FeedPart(MeterPart which, const void* pcm, size_t bytes) {
  const std::vector<int16_t>& samples = m_frames[size_t(which)].Join(pcm, bytes);
  // Two samples make a frame: a first call with 6 bytes gives 2 samples and a count of 1, and 2
  // bytes wait.
  const size_t count = samples.size() / 2;
  if (count == 0) return;
  if (which == MeterPart::Loudness)
    m_loudness.Feed(samples.data(), count);
  else
    m_peak.Feed(samples.data(), count);
}

std::optional<Measurement> TrackMeter::Result() const {
  const std::optional<double> integrated = IntegratedLufs({&m_loudness});
  if (!integrated) return std::nullopt;
  return Measurement{*integrated, TruePeak()};
}

std::optional<Measurement> AlbumResult(const std::vector<const TrackMeter*>& tracks) {
  std::vector<const GatingBlocks*> blocks;
  double peak = 0;
  for (const TrackMeter* t : tracks) {
    blocks.push_back(&t->m_loudness);
    peak = std::max(peak, t->TruePeak());
  }
  const std::optional<double> integrated = IntegratedLufs(blocks);
  if (!integrated) return std::nullopt;
  return Measurement{*integrated, peak};
}

void AlbumMeter::Add(TrackMeter&& track) {
  const std::lock_guard lock(m_mutex);
  m_tracks.push_back(std::move(track));
}

int AlbumMeter::TrackCount() const {
  const std::lock_guard lock(m_mutex);
  return int(m_tracks.size());
}

std::optional<Measurement> AlbumMeter::Result() const {
  const std::lock_guard lock(m_mutex);
  std::vector<const TrackMeter*> tracks;
  // These pointers reach into m_tracks, whose elements an Add could move, so the lock is held
  // until the figures are done.
  for (const TrackMeter& t : m_tracks) tracks.push_back(&t);
  return AlbumResult(tracks);
}

}  // namespace qm::loudness
