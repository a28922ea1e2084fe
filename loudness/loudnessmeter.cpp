#include "loudnessmeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::loudness {

namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned long kRate = 44100;
constexpr size_t kFrameBytes = 4;

// ebur128 gives -HUGE_VAL for audio the absolute gate (-70 LUFS) removes whole.
std::optional<double> Loudness(double lufs) {
  if (!std::isfinite(lufs)) return std::nullopt;
  return lufs;
}

double TruePeak(ebur128_state* state) {
  double peak = 0;
  for (unsigned c = 0; c < kChannels; ++c) {
    double channel = 0;
    if (ebur128_true_peak(state, c, &channel) == EBUR128_SUCCESS) peak = std::max(peak, channel);
  }
  return peak;
}

}  // namespace

void TrackMeter::StateDeleter::operator()(ebur128_state* state) const {
  ebur128_destroy(&state);
}

TrackMeter::TrackMeter()
    : m_state(ebur128_init(kChannels, kRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK)) {}
TrackMeter::~TrackMeter() = default;
TrackMeter::TrackMeter(TrackMeter&&) noexcept = default;
TrackMeter& TrackMeter::operator=(TrackMeter&&) noexcept = default;

void TrackMeter::Feed(const void* pcm, size_t bytes) {
  if (!m_state) return;
  const auto* in = static_cast<const unsigned char*>(pcm);
  m_samples.clear();
  auto take = [this](const unsigned char* frame) {
    for (size_t i = 0; i < kFrameBytes; i += 2)
      m_samples.push_back(static_cast<short>(frame[i] | (frame[i + 1] << 8)));
  };
  while (m_pendingBytes > 0 && bytes > 0) {
    m_pending[m_pendingBytes++] = *in++;
    --bytes;
    if (m_pendingBytes == kFrameBytes) {
      take(m_pending);
      m_pendingBytes = 0;
    }
  }
  const size_t frames = bytes / kFrameBytes;
  for (size_t f = 0; f < frames; ++f) take(in + f * kFrameBytes);
  m_pendingBytes = bytes - frames * kFrameBytes;
  std::memcpy(m_pending, in + frames * kFrameBytes, m_pendingBytes);
  if (!m_samples.empty())
    ebur128_add_frames_short(m_state.get(), m_samples.data(), m_samples.size() / kChannels);
}

std::optional<Measurement> TrackMeter::Result() const {
  if (!m_state) return std::nullopt;
  double lufs = 0;
  if (ebur128_loudness_global(m_state.get(), &lufs) != EBUR128_SUCCESS) return std::nullopt;
  const std::optional<double> integrated = Loudness(lufs);
  if (!integrated) return std::nullopt;
  return Measurement{*integrated, TruePeak(m_state.get())};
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

std::optional<Measurement> AlbumResult(const std::vector<const TrackMeter*>& tracks) {
  std::vector<ebur128_state*> states;
  double peak = 0;
  for (const TrackMeter* t : tracks) {
    if (!t->Valid()) continue;
    states.push_back(t->m_state.get());
    peak = std::max(peak, TruePeak(t->m_state.get()));
  }
  if (states.empty()) return std::nullopt;
  double lufs = 0;
  if (ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS)
    return std::nullopt;
  const std::optional<double> integrated = Loudness(lufs);
  if (!integrated) return std::nullopt;
  return Measurement{*integrated, peak};
}

}  // namespace qm::loudness
