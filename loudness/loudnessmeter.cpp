#include "loudnessmeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::loudness {

namespace {

constexpr unsigned long kRate = 44100;
constexpr size_t kFrameBytes = 4;

// ebur128 gives -HUGE_VAL for audio the absolute gate (-70 LUFS) removes whole.
std::optional<double> Loudness(double lufs) {
  if (!std::isfinite(lufs)) return std::nullopt;
  return lufs;
}

}  // namespace

void TrackMeter::StateDeleter::operator()(ebur128_state* state) const {
  ebur128_destroy(&state);
}

TrackMeter::TrackMeter() : m_loudness(ebur128_init(2, kRate, EBUR128_MODE_I)) {}
TrackMeter::~TrackMeter() = default;
TrackMeter::TrackMeter(TrackMeter&&) noexcept = default;
TrackMeter& TrackMeter::operator=(TrackMeter&&) noexcept = default;

bool TrackMeter::Valid() const {
  return m_loudness != nullptr;
}

void TrackMeter::Feed(const void* pcm, size_t bytes) {
  for (MeterPart part : {MeterPart::Loudness, MeterPart::Peak}) FeedPart(part, pcm, bytes);
}

void TrackMeter::FeedPart(MeterPart which, const void* pcm, size_t bytes) {
  if (!m_loudness) return;
  Frames& frames = m_frames[size_t(which)];
  frames.Take(pcm, bytes);
  const size_t count = frames.samples.size() / 2;
  if (count == 0) return;
  if (which == MeterPart::Loudness)
    ebur128_add_frames_short(m_loudness.get(), frames.samples.data(), count);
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
  if (!Valid()) return std::nullopt;
  double lufs = 0;
  if (ebur128_loudness_global(m_loudness.get(), &lufs) != EBUR128_SUCCESS) return std::nullopt;
  const std::optional<double> integrated = Loudness(lufs);
  if (!integrated) return std::nullopt;
  return Measurement{*integrated, TruePeak()};
}

std::optional<Measurement> AlbumResult(const std::vector<const TrackMeter*>& tracks) {
  std::vector<ebur128_state*> states;
  double peak = 0;
  for (const TrackMeter* t : tracks) {
    if (!t->Valid()) continue;
    states.push_back(t->m_loudness.get());
    peak = std::max(peak, t->TruePeak());
  }
  if (states.empty()) return std::nullopt;
  double lufs = 0;
  if (ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS)
    return std::nullopt;
  const std::optional<double> integrated = Loudness(lufs);
  if (!integrated) return std::nullopt;
  return Measurement{*integrated, peak};
}

void AlbumMeter::Add(TrackMeter&& track) {
  if (!track.Valid()) return;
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
