/*
 * Runs a rip as a pipeline: one thread reads the tracks in order into a pipe per track, while
 * worker threads claim tracks in the same order, wait for their data and feed it to a sink. The
 * pipes share one byte budget, and used blocks go back to a pool for the next reads. Workers queue
 * events, which Run passes on from the calling thread between ticks. Stop sets a flag and then
 * wakes what may be waiting; the threads end by themselves and are joined by Run or the
 * destructor.
 */
#include "paralleljob.h"

#include <signal.h>

#include <algorithm>

#include "rippinglog.h"

namespace qm::ripping {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Members are initialized in the order they are declared, so m_tracks and m_options must stay
// ahead of the budget and the arrays sized from them; the parameters have been moved from by then.
ParallelJob::ParallelJob(TrackSource& source, SinkFactory sinks, std::vector<ParallelTrack> tracks,
                         ParallelOptions options)
    : m_source(source),
      m_sinks(std::move(sinks)),
      m_tracks(std::move(tracks)),
      m_options(std::move(options)),
      m_budget(m_options.bufferBytes),
      m_encoded(new std::atomic<uint64_t>[m_tracks.size()]),
      m_states(new std::atomic<TrackState>[m_tracks.size()]),
      m_started(m_tracks.size(), false) {
  for (size_t i = 0; i < m_tracks.size(); ++i) {
    m_pipes.push_back(std::make_unique<TrackPipe>(m_budget));
    m_encoded[i] = 0;
    m_states[i] = TrackState::Waiting;
  }
}

// After a normal Run no threads are left. If a callback throws out of Run they are still going,
// and destroying a joinable std::thread would end the program.
ParallelJob::~ParallelJob() {
  Stop();
  for (std::thread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
}

JobSummary ParallelJob::Run(const std::function<void(const JobEvent&)>& onEvent,
                            const std::function<void()>& tick, std::chrono::milliseconds interval) {
  m_start = std::chrono::steady_clock::now();
  // Four workers for one track become one, and an empty job still gets one: it finds no track,
  // leaves, and so lets Run finish.
  const int workers = std::max(1, std::min(m_options.workers, static_cast<int>(m_tracks.size())));
  m_workersLeft = workers;
  StartThreads(workers);

  JobSummary summary;
  for (;;) {
    std::deque<JobEvent> events;
    bool finished = false;
    {
      std::unique_lock lock(m_mutex);
      m_changed.wait_for(lock, interval, [&] { return !m_events.empty() || m_workersLeft == 0; });
      events.swap(m_events);
      // Read under the same lock as the swap. A worker posts its last event before it counts
      // itself out, so once the count is zero this batch holds all remaining events.
      finished = m_workersLeft == 0;
    }
    for (const JobEvent& event : events) {
      if (event.kind == JobEvent::Finished) {
        const TrackResult result = event.outcome.result;
        if (result == TrackResult::Written)
          ++summary.ripped;
        else if (result == TrackResult::Failed)
          ++summary.failed;
        else
          ++summary.stopped;
      }
      // Called without the lock, because the callbacks may call Stop, which takes it.
      onEvent(event);
    }
    if (finished) break;
    tick();
  }
  Stop();  // lets the reader go if it is still waiting: no encoder is left to need its data
  for (std::thread& thread : m_threads) thread.join();
  m_threads.clear();
  return summary;
}

// The reader and the encoders take no stop signals (a signal would cut their reads and writes
// short): the calling thread's handlers see them and call Stop.
void ParallelJob::StartThreads(int workers) {
  sigset_t stopSignals, old;
  sigemptyset(&stopSignals);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stopSignals, sig);
  // New threads inherit the mask of their creator, so it is set before the first and restored
  // after the last; blocking inside each thread would leave a gap at its start.
  pthread_sigmask(SIG_BLOCK, &stopSignals, &old);
  m_threads.emplace_back([this] { ReadAll(); });
  for (int i = 0; i < workers; ++i) m_threads.emplace_back([this] { Work(); });
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void ParallelJob::Stop() {
  // The flag is set before the lock is taken. EncodeTrack registers its sink under that lock and
  // then checks the flag, so a sink opened during a stop is interrupted from one side or the
  // other.
  m_stop = true;
  {
    std::lock_guard lock(m_mutex);
    for (TrackSink* sink : m_running) sink->Interrupt();
  }
  m_budget.Cancel();
  // Wakes encoders that wait for data of a track the reader has not reached yet.
  for (const auto& pipe : m_pipes) {
    if (pipe->Ended() == ReadEnd::Open && pipe->BytesPushed() == 0) pipe->End(ReadEnd::Stopped);
  }
}

JobProgress ParallelJob::Progress() const {
  JobProgress progress;
  for (const ParallelTrack& track : m_tracks) progress.totalBytes += track.bytes;
  for (size_t i = 0; i < m_tracks.size(); ++i) {
    if (m_states[i] != TrackState::Running) continue;
    const double total = static_cast<double>(m_tracks[i].bytes);
    // With 30 of 120 bytes encoded the fraction is 0.25. It is capped at 1 in case the track
    // yields more than its stated length, and a length of zero gives 0.
    progress.running.push_back(
        {m_tracks[i].index + 1, total > 0 ? std::min(1.0, m_encoded[i] / total) : 0.0});
  }
  progress.readBytes = m_readBytes;
  progress.encodedBytes = m_encodedBytes;
  progress.seconds = SecondsSince(m_start);
  const int64_t readEnd = m_readEndNs;
  // Negative until the reader is done; until then the reading time runs along with the job's.
  progress.readSeconds = readEnd < 0 ? progress.seconds : readEnd / 1e9;
  return progress;
}

// Runs on the reader thread.
void ParallelJob::ReadAll() {
  for (size_t at = 0; at < m_tracks.size(); ++at) {
    if (m_stop) {
      // The loop goes on after a stop so that the remaining pipes are ended too; a worker may be
      // waiting on one.
      m_pipes[at]->End(ReadEnd::Stopped);
      continue;
    }
    ReadTrack(at);
  }
  for (PcmObserver* observer : m_options.observers) observer->DiscRead();
  m_readEndNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - m_start)
                    .count();
}

ReadEnd ReadOpenTrack(TrackSource& source, const ReadStrategy::Delivery& out,
                      const std::function<bool(PcmBlock)>& take, ReadEnd refused, QString* reason,
                      std::optional<TrackMessage>* message) {
  for (;;) {
    if (out.stopping) return ReadEnd::Stopped;
    PcmBlock block = out.pool.Take();
    if (!source.Read(&block, reason)) {
      *message = source.FailureMessage();
      return ReadEnd::Failed;
    }
    // An empty block is the source's sign for the track's end, not an error.
    if (block.empty()) return ReadEnd::Complete;
    if (!take(std::move(block))) return refused;
  }
}

ReadEnd ReadStrategy::ReadTrack(TrackSource& source, int32_t index, const Delivery& out,
                                QString* reason, std::optional<TrackMessage>* message) {
  if (!source.Open(index, reason)) {
    *message = source.FailureMessage();
    // A failed Open is not followed by Close; after a successful one, Close runs however the
    // reading ended.
    return ReadEnd::Failed;
  }
  const ReadEnd end = ReadOpenTrack(source, out, out.deliver, ReadEnd::Stopped, reason, message);
  source.Close();
  return end;
}

// Runs on the reader thread.
void ParallelJob::ReadTrack(size_t at) {
  TrackPipe& pipe = *m_pipes[at];
  const int32_t index = m_tracks[at].index;
  for (PcmObserver* observer : m_options.observers) observer->TrackStarting(index);
  const ReadStrategy::Delivery out{m_blockPool,
                                   [&](PcmBlock block) {
                                     // Observers go first because Push takes the block away.
                                     for (PcmObserver* observer : m_options.observers)
                                       observer->Pcm(index, block.data(), block.size());
                                     m_readBytes += block.size();
                                     return pipe.Push(std::move(block));
                                   },
                                   m_stop};
  QString reason;
  std::optional<TrackMessage> message;
  ReadStrategy& reading = m_options.reading ? *m_options.reading : m_singleRead;
  const ReadEnd end = reading.ReadTrack(m_source, index, out, &reason, &message);
  // Must come before the pipe ends: the worker can complete the file only after that, so the
  // observers have settled a track by the time it counts as written.
  for (PcmObserver* observer : m_options.observers) observer->TrackRead(index, end);
  pipe.End(end, reason, std::move(message));
}

// Runs on a worker thread.
void ParallelJob::Work() {
  for (;;) {
    size_t at = 0;
    {
      std::lock_guard lock(m_mutex);
      if (m_stop || m_nextTrack == m_tracks.size()) break;
      at = m_nextTrack++;
    }
    // A track whose reading a stop prevented has not begun: it leaves no file, as with a
    // track that no encoder took.
    m_pipes[at]->WaitForData();
    if (m_stop && m_pipes[at]->BytesPushed() == 0) break;
    m_states[at] = TrackState::Running;
    const int number = m_tracks[at].index + 1;
    const TrackOutcome outcome = EncodeTrack(at);
    // A track that failed before its sink took a block has not been announced yet; this keeps a
    // Started ahead of every Finished.
    if (!m_started[at]) Post({JobEvent::Started, number, {}});
    m_pipes[at]->Abandon();
    m_states[at] = TrackState::Done;
    Post({JobEvent::Finished, number, outcome, m_encoded[at]});
  }
  std::lock_guard lock(m_mutex);
  --m_workersLeft;
  m_changed.notify_all();
}

// Runs on a worker thread.
TrackOutcome ParallelJob::EncodeTrack(size_t at) {
  TrackPipe& pipe = *m_pipes[at];
  // A track that failed before giving any data opens no sink, so no file is created for it.
  if (pipe.Ended() == ReadEnd::Failed && pipe.BytesPushed() == 0)
    return {TrackResult::Failed, pipe.Reason(), pipe.Message()};
  TrackOutcome failure;
  std::unique_ptr<TrackSink> sink = m_sinks(m_tracks[at].index, &failure);
  if (!sink) return failure;
  {
    std::lock_guard lock(m_mutex);
    m_running.push_back(sink.get());
    if (m_stop) sink->Interrupt();
  }
  const TrackOutcome outcome = Encode(at, *sink);
  std::lock_guard lock(m_mutex);
  // Unregistered under the lock before the sink is destroyed on return, so Stop cannot interrupt a
  // sink that is gone.
  m_running.erase(std::find(m_running.begin(), m_running.end(), sink.get()));
  return outcome;
}

// Runs on a worker thread: feeds the sink its track until the track ends, fails or is stopped.
TrackOutcome ParallelJob::Encode(size_t at, TrackSink& sink) {
  TrackPipe& pipe = *m_pipes[at];
  QString reason;
  bool stopped = false;
  for (;;) {
    // Checked before each Pop, so a stop leaves blocks already read unencoded instead of draining
    // them.
    if (m_stop) {
      stopped = true;
      break;
    }
    std::optional<PcmBlock> block = pipe.Pop();
    if (!block) break;
    if (!sink.Write(*block, &reason)) {
      pipe.Abandon();
      sink.Abort();
      return {TrackResult::Failed, reason, sink.Message()};
    }
    // A track starts once its sink has taken its first block.
    if (!m_started[at]) {
      m_started[at] = true;
      Post({JobEvent::Started, m_tracks[at].index + 1, {}});
    }
    m_encoded[at] += block->size();
    m_encodedBytes += block->size();
    m_blockPool.Give(std::move(*block));
  }
  const ReadEnd end = pipe.Ended();
  // A stop outranks a read failure: the part encoded so far is then finished as a shorter file,
  // not aborted.
  if (!stopped && end == ReadEnd::Failed) {
    sink.Abort();
    return {TrackResult::Failed, pipe.Reason(), pipe.Message()};
  }
  // The reader may have reached the track's end while blocks were still queued, so a stop here
  // makes the file incomplete even when the pipe says Complete.
  const bool complete = !stopped && end == ReadEnd::Complete;
  if (!sink.Finish(complete, &reason)) {
    if (!complete && sink.NotKept()) return {TrackResult::Stopped, reason};
    return {TrackResult::Failed, reason, sink.Message()};
  }
  return {complete ? TrackResult::Written : TrackResult::Stopped, {}};
}

void ParallelJob::Post(JobEvent event) {
  std::lock_guard lock(m_mutex);
  m_events.push_back(std::move(event));
  m_changed.notify_all();
}

}  // namespace qm::ripping
