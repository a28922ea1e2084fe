// The meter as one more sink of a track's blocks, beside its encoder: each of the meter's parts
// runs on a thread of its own (an encoders::BackgroundEncoder), so the thread that reads the disc
// only copies each block, and the slowest part still keeps up with flac -5 (bench/loudness.sh).
#pragma once

#include <array>
#include <memory>

#include "backgroundencoder.h"
#include "loudnessmeter.h"
#include "pcmencoder.h"

namespace qm::loudness {

// Small blocks of waiting audio per part: the meter keeps up, so little ever waits.
constexpr size_t kMeterWaitingBytes = size_t{1} << 20;

class MeterSink : public encoders::PcmEncoder {
 public:
  // `waitingBytes`: how much audio may wait for each part before Write waits for it.
  explicit MeterSink(size_t waitingBytes = kMeterWaitingBytes);
  ~MeterSink() override;

  bool Write(const void* pcm, size_t bytes, QString* error) override;
  // Waits until every part has measured every block written.
  bool Finish(QString* error) override;
  // After Finish: the track's meter, for tagging::AlbumFacts::TrackDone. The sink is empty after.
  TrackMeter Take();

 private:
  TrackMeter m_meter;
  std::array<std::unique_ptr<encoders::BackgroundEncoder>, kMeterParts> m_parts;
  bool m_finished = false;
};

}  // namespace qm::loudness
