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

double PeakOf(ebur128_state* state) {
  double peak = 0;
  if (state && ebur128_true_peak(state, 0, &peak) != EBUR128_SUCCESS) return 0;
  return peak;
}

}  // namespace

void TrackMeter::StateDeleter::operator()(ebur128_state* state) const {
  ebur128_destroy(&state);
}

TrackMeter::TrackMeter() {
  m_parts[0].state.reset(ebur128_init(2, kRate, EBUR128_MODE_I));
  m_parts[1].state.reset(ebur128_init(1, kRate, EBUR128_MODE_TRUE_PEAK));
  m_parts[2].state.reset(ebur128_init(1, kRate, EBUR128_MODE_TRUE_PEAK));
}
TrackMeter::~TrackMeter() = default;
TrackMeter::TrackMeter(TrackMeter&&) noexcept = default;
TrackMeter& TrackMeter::operator=(TrackMeter&&) noexcept = default;

bool TrackMeter::Valid() const {
  return std::all_of(m_parts.begin(), m_parts.end(),
                     [](const Part& p) { return p.state != nullptr; });
}

void TrackMeter::Feed(const void* pcm, size_t bytes) {
  for (MeterPart part : {MeterPart::Loudness, MeterPart::PeakLeft, MeterPart::PeakRight})
    FeedPart(part, pcm, bytes);
}

// The loudness part takes both channels of each frame; a peak part only its own channel's.
void TrackMeter::FeedPart(MeterPart which, const void* pcm, size_t bytes) {
  Part& part = m_parts[size_t(which)];
  if (!part.state) return;
  const size_t first = which == MeterPart::PeakRight ? 2 : 0;
  const size_t last = which == MeterPart::PeakLeft ? 2 : 4;
  const auto* in = static_cast<const unsigned char*>(pcm);
  part.samples.clear();
  auto take = [&](const unsigned char* frame) {
    for (size_t i = first; i < last; i += 2)
      part.samples.push_back(static_cast<short>(frame[i] | (frame[i + 1] << 8)));
  };
  while (part.pendingBytes > 0 && bytes > 0) {
    part.pending[part.pendingBytes++] = *in++;
    --bytes;
    if (part.pendingBytes == kFrameBytes) {
      take(part.pending);
      part.pendingBytes = 0;
    }
  }
  const size_t frames = bytes / kFrameBytes;
  for (size_t f = 0; f < frames; ++f) take(in + f * kFrameBytes);
  part.pendingBytes = bytes - frames * kFrameBytes;
  std::memcpy(part.pending, in + frames * kFrameBytes, part.pendingBytes);
  const size_t channels = (last - first) / 2;
  if (!part.samples.empty())
    ebur128_add_frames_short(part.state.get(), part.samples.data(), part.samples.size() / channels);
}

double TrackMeter::TruePeak() const {
  return std::max(PeakOf(m_parts[1].state.get()), PeakOf(m_parts[2].state.get()));
}

std::optional<Measurement> TrackMeter::Result() const {
  if (!Valid()) return std::nullopt;
  double lufs = 0;
  if (ebur128_loudness_global(m_parts[0].state.get(), &lufs) != EBUR128_SUCCESS)
    return std::nullopt;
  const std::optional<double> integrated = Loudness(lufs);
  if (!integrated) return std::nullopt;
  return Measurement{*integrated, TruePeak()};
}

std::optional<Measurement> AlbumResult(const std::vector<const TrackMeter*>& tracks) {
  std::vector<ebur128_state*> states;
  double peak = 0;
  for (const TrackMeter* t : tracks) {
    if (!t->Valid()) continue;
    states.push_back(t->m_parts[0].state.get());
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
