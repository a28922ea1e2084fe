#include "loudnessmeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::loudness {

namespace {

constexpr size_t kFrameBytes = 4;

}  // namespace

TrackMeter::TrackMeter() = default;
TrackMeter::~TrackMeter() = default;
TrackMeter::TrackMeter(TrackMeter&&) noexcept = default;
TrackMeter& TrackMeter::operator=(TrackMeter&&) noexcept = default;

void TrackMeter::Feed(const void* pcm, size_t bytes) {
  for (MeterPart part : {MeterPart::Loudness, MeterPart::Peak}) FeedPart(part, pcm, bytes);
}

void TrackMeter::FeedPart(MeterPart which, const void* pcm, size_t bytes) {
  Frames& frames = m_frames[size_t(which)];
  frames.Take(pcm, bytes);
  const size_t count = frames.samples.size() / 2;
  if (count == 0) return;
  if (which == MeterPart::Loudness)
    m_loudness.Feed(frames.samples.data(), count);
  else
    m_peak.Feed(frames.samples.data(), count);
}

void TrackMeter::Frames::Take(const void* pcm, size_t bytes) {
  const auto* in = static_cast<const unsigned char*>(pcm);
  samples.clear();
  while (pendingBytes > 0 && bytes > 0) {
    pending[pendingBytes++] = *in++;
    --bytes;
    if (pendingBytes == kFrameBytes) {
      for (size_t i = 0; i < kFrameBytes; i += 2)
        samples.push_back(static_cast<int16_t>(pending[i] | (pending[i + 1] << 8)));
      pendingBytes = 0;
    }
  }
  const size_t whole = bytes / kFrameBytes * 2;
  const size_t from = samples.size();
  samples.resize(from + whole);
  int16_t* out = samples.data() + from;
  for (size_t i = 0; i < whole; ++i)
    out[i] = static_cast<int16_t>(in[2 * i] | (in[2 * i + 1] << 8));
  pendingBytes = bytes - whole * 2;
  std::memcpy(pending, in + whole * 2, pendingBytes);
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
  for (const TrackMeter& t : m_tracks) tracks.push_back(&t);
  return AlbumResult(tracks);
}

}  // namespace qm::loudness
