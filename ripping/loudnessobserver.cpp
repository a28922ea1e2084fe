/*
 * Passes each track's meter from the reader, through a map under a mutex, to a thread that
 * finishes it. The end of reading and the end of encoding may come in either order, so TrackRead
 * and TrackDone each look for what the other left. HandOver collects the results and belongs after
 * the last TrackDone.
 */
#include "loudnessobserver.h"

#include "albumfacts.h"
#include "rippinglog.h"

namespace qm::ripping {

LoudnessObserver::LoudnessObserver(tagging::AlbumFacts& facts, size_t waitingBytes)
    : m_facts(facts), m_waitingBytes(waitingBytes) {}

LoudnessObserver::~LoudnessObserver() = default;

void LoudnessObserver::TrackStarting(int32_t index) {
  m_reading = std::make_unique<loudness::MeterSink>(m_waitingBytes);
  m_readingIndex = index;
  m_broken = false;
}

void LoudnessObserver::Pcm(int32_t index, const uint8_t* data, size_t bytes) {
  if (!m_reading || index != m_readingIndex || m_broken) return;
  QString error;
  if (!m_reading->Write(data, bytes, &error)) {
    // The track keeps its other tags; it only goes without a gain.
    qCWarning(lcRipping).noquote() << "track" << index + 1 << "is not measured:" << error;
    m_broken = true;
  }
}

void LoudnessObserver::TrackRead(int32_t index, ReadEnd end) {
  std::unique_ptr<loudness::MeterSink> meter = std::move(m_reading);
  m_readingIndex = -1;
  // Returning here drops the meter: a partial measurement would give a wrong gain.
  if (!meter || m_broken || end != ReadEnd::Complete) return;
  const std::lock_guard lock(m_mutex);
  // A track that is done already was not written whole; its meter goes with this scope.
  if (m_doneEarly.erase(index)) return;
  m_read[index] = std::move(meter);
}

void LoudnessObserver::TrackDone(int number, bool written) {
  const int32_t index = number - 1;
  std::unique_ptr<loudness::MeterSink> meter;
  {
    const std::lock_guard lock(m_mutex);
    auto it = m_read.find(index);
    if (it == m_read.end()) {
      // Leaves word for TrackRead, which then drops the meter when the reading ends. The key is
      // the index, so track 3 is marked under 2.
      if (!written) m_doneEarly[index] = true;
      return;
    }
    meter = std::move(it->second);
    m_read.erase(it);
  }
  if (!written) return;
  // A future from std::async waits in its destructor, so these threads end before the observer is
  // gone even without HandOver.
  m_written[number] = std::async(
      std::launch::async,
      [number, sink = std::move(meter)]() -> std::optional<loudness::TrackMeter> {
        QString error;
        if (sink->Finish(&error)) return sink->Take();
        qCWarning(lcRipping).noquote() << "track" << number << "is not measured:" << error;
        return std::nullopt;
      });
}

void LoudnessObserver::HandOver() {
  // A track whose meter failed yields nullopt and is skipped.
  for (auto& [number, meter] : m_written)
    if (std::optional<loudness::TrackMeter> done = meter.get())
      m_facts.TrackDone(number, std::move(*done));
  m_written.clear();
}

}  // namespace qm::ripping
