// A rip with one reader and several encoders: the tracks are read in order on one thread (a
// drive is never read by two threads at once) and encoded side by side on worker threads, each
// fed its track's PCM. Reading runs ahead of encoding as far as a byte bound allows.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "pcmpipe.h"
#include "ripcontext.h"
#include "trackloop.h"

namespace qm::ripping {

// Reads tracks one after another. Runs on the reader thread.
class TrackSource {
 public:
  virtual ~TrackSource() = default;
  // False with a reason when the track cannot be read.
  virtual bool Open(int32_t index, QString* reason) = 0;
  // Replaces what block holds (it may be a used one) with the next bytes, none at the track's
  // end; false with a reason on failure.
  virtual bool Read(PcmBlock* block, QString* reason) = 0;
  virtual void Close() = 0;
  // After a failed Open or Read: the box the track's format shows for it, if any.
  virtual std::optional<TrackMessage> FailureMessage() const { return std::nullopt; }
  // Before Close: the sectors of the track read so far (from its first) that the drive's error
  // correction could not vouch for.
  virtual std::vector<int> Issues() const { return {}; }
  // Before Open: the next read forgets every earlier one (a drive's caches), to test a read by
  // another.
  virtual void ColdStart() {}
};

// How the reader reads one track: once by default. A strategy may read a track, or parts of it,
// again (comparing reads, re-reading until two agree) before it hands the PCM on; only what it
// hands on reaches the observers and the track's sink. Runs on the reader thread.
class ReadStrategy {
 public:
  virtual ~ReadStrategy() = default;
  // Hands the blocks on in order; `deliver` returns false once the job is stopping. Returns how
  // the track ended, with a reason (and the source's box) on failure; `stopping` turns true on a
  // stop, for reads that take long.
  struct Delivery {
    BlockPool& pool;  // blocks to read into, given back by the sinks
    std::function<bool(PcmBlock block)> deliver;
    const std::atomic<bool>& stopping;
  };
  virtual ReadEnd ReadTrack(TrackSource& source, int32_t index, const Delivery& out,
                            QString* reason, std::optional<TrackMessage>* message);
};

// Reads an opened source's blocks until the track's end, a stop or a failure, handing each to
// `take`; a block `take` refuses ends the read as `refused`. Leaves the source open.
ReadEnd ReadOpenTrack(TrackSource& source, const ReadStrategy::Delivery& out,
                      const std::function<bool(PcmBlock)>& take, ReadEnd refused, QString* reason,
                      std::optional<TrackMessage>* message);

// One track's file or encoder. Runs on the worker thread that encodes the track.
class TrackSink {
 public:
  virtual ~TrackSink() = default;
  // False with a reason when the bytes could not be written or encoded.
  virtual bool Write(const PcmBlock& block, QString* reason) = 0;
  // Completes the file: all of the track, or (complete false) the part written so far as a valid
  // shorter file. False with a reason when the file could not be completed.
  virtual bool Finish(bool complete, QString* reason) = 0;
  // After a Finish(false) that failed: the cut-short file was not whole or held no audio and was
  // removed, which is no failure of the track (reason says why nothing was kept).
  virtual bool NotKept() const { return false; }
  // The track failed; the sink lets go of its file and encoder.
  virtual void Abort() = 0;
  // Any thread, while Write may be running: the job is stopping. A Write that waits for an
  // encoder returns soon, so that the stop is seen; Finish then completes the file.
  virtual void Interrupt() {}
  // After a failed Write or Finish: the box the format shows for the failure, if any.
  std::optional<TrackMessage> Message() const { return m_message; }

 protected:
  std::optional<TrackMessage> m_message;
};

// Opens the sink of a track (engine index), on the worker thread; null with the failure (its
// reason, and the box its format shows).
using SinkFactory = std::function<std::unique_ptr<TrackSink>(int32_t index, TrackOutcome* failure)>;

// Sees the PCM of every track once, in track order, on the reader thread: what the read strategy
// handed on, before the track's sink gets it. Checksums, loudness and the whole disc's parity are
// observers.
class PcmObserver {
 public:
  virtual ~PcmObserver() = default;
  virtual void TrackStarting(int32_t /*index*/) {}
  virtual void Pcm(int32_t index, const uint8_t* data, size_t bytes) = 0;
  virtual void TrackRead(int32_t /*index*/, ReadEnd /*end*/) {}
  // Once, after the reader's last track (or its stop): results over the whole disc are finished
  // here, before the job's end.
  virtual void DiscRead() {}
};

struct ParallelTrack {
  int32_t index = 0;   // engine track index; the track's number is index + 1
  uint64_t bytes = 0;  // its length, for the progress
};

struct ParallelOptions {
  int workers = 2;
  size_t bufferBytes = size_t{64} << 20;  // PCM read but not yet encoded, at most
  std::vector<PcmObserver*> observers;    // not owned
  ReadStrategy* reading = nullptr;        // not owned; null reads each track once
};

struct JobEvent {
  enum Kind { Started, Finished } kind = Started;
  int number = 0;
  TrackOutcome outcome;       // for Finished
  uint64_t encodedBytes = 0;  // for Finished: the track's bytes its sink took, whole blocks
};

struct RunningTrack {
  int number = 0;
  double fraction = 0;  // of the track encoded
};

struct JobProgress {
  std::vector<RunningTrack> running;  // in track order
  uint64_t readBytes = 0;
  uint64_t encodedBytes = 0;
  double readSeconds = 0;   // since the start, until the reading ended
  double seconds = 0;       // since the start
  uint64_t totalBytes = 0;  // of every track of the job
};

class ParallelJob {
 public:
  ParallelJob(TrackSource& source, SinkFactory sinks, std::vector<ParallelTrack> tracks,
              ParallelOptions options);
  ~ParallelJob();
  ParallelJob(const ParallelJob&) = delete;
  ParallelJob& operator=(const ParallelJob&) = delete;

  // Runs the job on the calling thread's behalf: events arrive on it in the order they happened,
  // and tick runs about every `interval` (it may call Stop). Returns when every track is done.
  JobSummary Run(const std::function<void(const JobEvent&)>& onEvent,
                 const std::function<void()>& tick, std::chrono::milliseconds interval);
  // Any thread: every running track ends as a shorter file; no further track starts.
  void Stop();
  bool Stopping() const { return m_stop; }

  JobProgress Progress() const;
  const PcmBudget& Budget() const { return m_budget; }

 private:
  enum class TrackState { Waiting, Running, Done };
  void StartThreads(int workers);
  void ReadAll();
  void ReadTrack(size_t at);
  void Work();
  TrackOutcome EncodeTrack(size_t at);
  TrackOutcome Encode(size_t at, TrackSink& sink);
  void Post(JobEvent event);

  TrackSource& m_source;
  SinkFactory m_sinks;
  const std::vector<ParallelTrack> m_tracks;
  const ParallelOptions m_options;
  PcmBudget m_budget;
  BlockPool m_blockPool;
  std::vector<std::unique_ptr<TrackPipe>> m_pipes;
  std::unique_ptr<std::atomic<uint64_t>[]> m_encoded;  // per track
  std::unique_ptr<std::atomic<TrackState>[]> m_states;
  std::vector<char> m_started;  // per track, its worker's alone: Started was posted

  ReadStrategy m_singleRead;
  std::atomic<bool> m_stop{false};
  std::atomic<uint64_t> m_readBytes{0};
  std::atomic<uint64_t> m_encodedBytes{0};
  std::atomic<int64_t> m_readEndNs{-1};
  std::chrono::steady_clock::time_point m_start;

  std::mutex m_mutex;  // the fields below
  std::condition_variable m_changed;
  std::vector<TrackSink*> m_running;  // the sinks of the tracks being encoded, for Stop
  size_t m_nextTrack = 0;
  int m_workersLeft = 0;
  std::deque<JobEvent> m_events;

  std::vector<std::thread> m_threads;
};

}  // namespace qm::ripping
