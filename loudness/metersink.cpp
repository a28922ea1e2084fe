#include "metersink.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstring>

namespace qm::loudness {

namespace {

// Feeds one part of the meter on the thread of the BackgroundEncoder that owns it; the parts
// share no state, so each may run on its own thread.
class PartSink : public encoders::PcmEncoder {
 public:
  PartSink(TrackMeter* meter, MeterPart part) : m_meter(meter), m_part(part) {}
  bool Write(const void* pcm, size_t bytes, QString*) override {
    if (!m_yielding) YieldToTheEncoders();
    m_meter->FeedPart(m_part, pcm, bytes);
    return true;
  }
  bool Finish(QString*) override { return true; }

 private:
  // Metering keeps up easily and waits for nobody, while the encoder beside it decides how long
  // the rip takes: where the processors are fewer than the threads, the encoders go first.
  void YieldToTheEncoders() {
    m_yielding = true;
    if (::setpriority(PRIO_PROCESS, ::gettid(), kMeterNice) != 0)
      qWarning("the loudness meter keeps its priority: %s", std::strerror(errno));
  }
  static constexpr int kMeterNice = 10;
  TrackMeter* m_meter;
  MeterPart m_part;
  bool m_yielding = false;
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
  if (m_finished) {
    *error = QStringLiteral("the loudness meter has finished");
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
