// The whole-track checksums of each ripped track at the shifts where its sector 450 matches
// another pressing's entry in the database, summed by the reader in the one read: the track's
// first samples are kept until its sector 450 has been read and the shifts are known, and the
// neighbouring tracks' edges, read just before and after it, give the samples a shift takes past
// the track's ends. A shift whose neighbour the job does not read (a rip of some tracks) is left
// out, and the track is then matched on its sector alone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "ardatabase.h"
#include "discids.h"
#include "paralleljob.h"
#include "shiftedsums.h"

namespace qm::ripping {

class PressingSums : public PcmObserver {
 public:
  // `tracks` are the job's, in reading order; `entries` the database's for the disc.
  PressingSums(const verify::DiscToc& toc, std::vector<verify::ArEntry> entries,
               const std::vector<ParallelTrack>& tracks);

  void TrackStarting(int32_t index) override;
  void Pcm(int32_t index, const uint8_t* data, size_t bytes) override;
  void TrackRead(int32_t index, ReadEnd end) override;
  void DiscRead() override;

  // Any thread: waits up to `wait` for the track's sums to be final (its read and what it needs
  // of the next track's); true when they are.
  bool WaitSettled(int32_t index, std::chrono::milliseconds wait);
  // The track's sums at the shifts that could be summed whole; empty before it is settled.
  std::vector<verify::ShiftedSum> Sums(int32_t index) const;

 private:
  struct Track {
    int number = 0;
    uint64_t samples = 0;  // its length
    bool first = false, last = false;
    std::vector<uint8_t> head;  // its first samples, until the shifts are known
    std::vector<uint8_t> tail;  // its last samples, for the next track's negative shifts
    std::optional<verify::ShiftedTrackSums> sums;
    std::vector<int> shifts;
    int64_t read = 0;      // samples read
    int64_t prevFed = 0;   // samples of the previous track summed
    int64_t nextFed = -1;  // samples of the next track summed; -1: the next track is not needed
    bool complete = false;
    bool settled = false;
  };
  void Decide(int32_t index, Track& track);
  std::vector<int> Shifts(const Track& track, const verify::ChecksumValues& values) const;
  void FeedPrevious(int32_t index, const uint8_t* data, size_t samples);
  void Settle(Track& track);

  const verify::DiscToc m_toc;
  const std::vector<verify::ArEntry> m_entries;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<int32_t, Track> m_tracks;
  std::optional<int32_t> m_previous;  // the track read last
};

}  // namespace qm::ripping
