// The integrated loudness and true peak of CD audio (16-bit little-endian stereo at 44100 Hz),
// measured as the blocks of a track go by, so a rip needs no second pass over its audio.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "gatedloudness.h"
#include "pcmencoder.h"
#include "truepeak.h"

namespace qm::loudness {

struct Measurement {
  double integratedLufs = 0;  // gated integrated loudness (LUFS)
  double truePeak = 0;        // linear: 1.0 is full scale; a true peak may go above it
};

// The meter's two parts, each fed the same bytes and free to run on a thread of its own: the
// loudness of both channels, and their true peak.
enum class MeterPart { Loudness, Peak };
constexpr int kMeterParts = 2;

// One track's meter. Not thread-safe, except that each part may be fed on a thread of its own.
class TrackMeter {
 public:
  TrackMeter();
  ~TrackMeter();
  TrackMeter(TrackMeter&&) noexcept;
  TrackMeter& operator=(TrackMeter&&) noexcept;

  // Any byte count: a frame cut between two calls is completed by the next.
  void Feed(const void* pcm, size_t bytes);
  void FeedPart(MeterPart part, const void* pcm, size_t bytes);
  // The track's figures, or nullopt when it has none: silence, or audio too short or too quiet
  // for the gate (no gain can be drawn from it).
  std::optional<Measurement> Result() const;

 private:
  friend std::optional<Measurement> AlbumResult(const std::vector<const TrackMeter*>& tracks);
  double TruePeak() const { return m_peak.Peak(); }

  GatingBlocks m_loudness;
  TruePeakMeter m_peak;
  // Each part's whole frames of the bytes fed to it; a frame cut between two calls waits there.
  std::array<encoders::FrameJoiner<int16_t>, kMeterParts> m_frames;
};

// The album's figures over the tracks' meters (none null): loudness gated over all their blocks
// together, as one long track would be, and the highest true peak.
std::optional<Measurement> AlbumResult(const std::vector<const TrackMeter*>& tracks);

// The album's figures over every track added, as AlbumResult gives them. Add may be called from
// any thread.
class AlbumMeter {
 public:
  // Keeps the finished track's meter (its blocks are needed for the album's gate).
  void Add(TrackMeter&& track);
  int TrackCount() const;
  std::optional<Measurement> Result() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<TrackMeter> m_tracks;
};

}  // namespace qm::loudness
