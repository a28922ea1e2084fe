// The meter as one more sink of a track's blocks, so that it runs on a thread of its own
// (wrapped in encoders::BackgroundEncoder) beside the track's encoder instead of on the thread
// that reads the disc or the one that encodes: metering costs about one and a half times what
// flac -5 does on the same audio (bench/loudness.sh).
#pragma once

#include "loudnessmeter.h"
#include "pcmencoder.h"

namespace qm::loudness {

class MeterSink : public encoders::PcmEncoder {
 public:
  bool Write(const void* pcm, size_t bytes, QString* error) override;
  bool Finish(QString* error) override;
  // After Finish (of the BackgroundEncoder that owns the sink): the track's meter, for
  // tagging::AlbumFacts::TrackDone. The sink is empty after.
  TrackMeter Take() { return std::move(m_meter); }

 private:
  TrackMeter m_meter;
};

}  // namespace qm::loudness
