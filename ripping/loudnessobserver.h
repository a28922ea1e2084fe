// Each track's loudness measured in the rip's one read: the reader hands every block to the
// track's meter (a loudness::MeterSink, whose parts run on threads of their own, so the reader
// only copies the block), and the meter of a track whose file was written whole goes to the job's
// AlbumFacts when the track is done.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "metersink.h"
#include "paralleljob.h"

namespace qm::tagging {
class AlbumFacts;
}

namespace qm::ripping {

class LoudnessObserver : public PcmObserver {
 public:
  // `waitingBytes`: how far each part of a meter may fall behind the reader before the reader
  // waits for it.
  LoudnessObserver(tagging::AlbumFacts& facts, size_t waitingBytes);
  ~LoudnessObserver() override;

  // On the reader thread.
  void TrackStarting(int32_t index) override;
  void Pcm(int32_t index, const uint8_t* data, size_t bytes) override;
  void TrackRead(int32_t index, ReadEnd end) override;

  // On the job's thread when track `number` is done. A track written whole has been read to its
  // end, so its meter has had every block: it finishes on a thread of its own (the job's thread
  // never waits for a meter, so a stop is seen at once) and lets go of its buffers. Any other
  // track's meter is dropped (its file, if any, holds less than was measured).
  void TrackDone(int number, bool written);
  // After the job: waits for the meters of the tracks written and hands them to the facts.
  void HandOver();

 private:
  tagging::AlbumFacts& m_facts;
  const size_t m_waitingBytes;
  std::unique_ptr<loudness::MeterSink> m_reading;  // the reader's alone
  int32_t m_readingIndex = -1;
  bool m_broken = false;  // the track being read lost its meter (it failed to take a block)

  std::mutex m_mutex;                                              // the fields below
  std::map<int32_t, std::unique_ptr<loudness::MeterSink>> m_read;  // by index, read to the end
  std::map<int32_t, bool> m_doneEarly;  // tracks done before their reading ended
  std::map<int, std::future<std::optional<loudness::TrackMeter>>> m_written;  // by number
};

}  // namespace qm::ripping
