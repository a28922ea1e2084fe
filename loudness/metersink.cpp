#include "metersink.h"

namespace qm::loudness {

namespace {

// Feeds one part of the meter on the thread of the BackgroundEncoder that owns it; the parts
// share no state, so each may run on its own thread.
class PartSink : public encoders::PcmEncoder {
 public:
  PartSink(TrackMeter* meter, MeterPart part) : m_meter(meter), m_part(part) {}
  bool Write(const void* pcm, size_t bytes, QString*) override {
    m_meter->FeedPart(m_part, pcm, bytes);
    return true;
  }
  bool Finish(QString*) override { return true; }

 private:
  TrackMeter* m_meter;
  MeterPart m_part;
};

}  // namespace

MeterSink::MeterSink(size_t waitingBytes) {
  for (int i = 0; i < kMeterParts; ++i)
    m_parts[size_t(i)] = std::make_unique<encoders::BackgroundEncoder>(
        std::make_unique<PartSink>(&m_meter, static_cast<MeterPart>(i)), waitingBytes);
}

// The parts' threads end before the meter they feed goes.
MeterSink::~MeterSink() {
  for (auto& part : m_parts) part.reset();
}

bool MeterSink::Write(const void* pcm, size_t bytes, QString* error) {
  if (m_finished || !m_meter.Valid()) {
    *error = QStringLiteral("the loudness meter could not be made");
    return false;
  }
  for (auto& part : m_parts)
    if (!part->Write(pcm, bytes, error)) return false;
  return true;
}

bool MeterSink::Finish(QString* error) {
  m_finished = true;
  for (auto& part : m_parts)
    if (!part->Finish(error)) return false;
  return true;
}

TrackMeter MeterSink::Take() {
  return std::move(m_meter);
}

}  // namespace qm::loudness
