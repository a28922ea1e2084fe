// The parallel rip's scheduling with a fake drive and fake encoders: one reader in track order,
// several encoders at once, the byte bound, failures kept to their track, and a stop.
#include "paralleljob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "waiting.h"

namespace {

using namespace qm::ripping;
using namespace std::chrono_literals;

// Track `index`'s bytes: a pattern that differs per track and per position.
PcmBlock TrackBytes(int32_t index, size_t bytes) {
  // The product term repeats after 256 bytes, so the shift by 9 changes the pattern every 512
  // bytes and shows up blocks that are lost, repeated or swapped. For index 1, byte 0 is 31 and
  // byte 512 is 30: 512 * 7 + 31 has the low byte 31, and 31 ^ 1 is 30. The whole pattern repeats
  // after 131072 bytes.
  PcmBlock data(bytes);
  for (size_t i = 0; i < bytes; ++i)
    data[i] = static_cast<uint8_t>((i * 7 + index * 31) ^ (i >> 9));
  return data;
}

// A drive of generated tracks, read in blocks; it notes how it is used.
class FakeSource : public TrackSource {
 public:
  // The loop walks m_lengths because the parameter has been moved from by then.
  FakeSource(std::map<int32_t, size_t> lengths, size_t blockBytes)
      : m_lengths(std::move(lengths)), m_blockBytes(blockBytes) {
    for (const auto& [index, bytes] : m_lengths) m_data[index] = TrackBytes(index, bytes);
  }

  // An open is noted before its failure is decided, so `opened` lists failed attempts too. Each
  // call rewinds to byte 0, which lets a track be read again.
  bool Open(int32_t index, QString* reason) override {
    // Enter locks m_mutex itself, and the mutex is not recursive, so it has to return before the
    // lock below is taken.
    Enter();
    std::lock_guard lock(m_mutex);
    opened.push_back(index);
    m_index = index;
    m_at = 0;
    const bool ok = !failOpen.count(index);
    if (!ok) *reason = QStringLiteral("no such track %1").arg(index);
    Leave();
    return ok;
  }
  // The end of a track is a successful read of an empty block, not a failure. A track of 5000
  // bytes in blocks of 4096 gives 4096 bytes, then 904, then none.
  bool Read(PcmBlock* block, QString* reason) override {
    Enter();
    std::lock_guard lock(m_mutex);
    const size_t length = m_lengths.at(m_index);
    // The position is tested between blocks, before anything is copied. With blocks of 4000 and a
    // failure at 12000, three blocks are handed out and the fourth read fails.
    if (failReadAt.count(m_index) && m_at >= failReadAt.at(m_index)) {
      *reason = QStringLiteral("bad sector");
      Leave();
      return false;
    }
    const size_t n = std::min(m_blockBytes, length - m_at);
    const PcmBlock& all = m_data.at(m_index);
    block->assign(all.begin() + m_at, all.begin() + m_at + n);
    m_at += n;
    Leave();
    return true;
  }
  void Close() override {}

  std::vector<int32_t> opened;
  std::set<int32_t> failOpen;
  std::map<int32_t, size_t> failReadAt;  // track: the byte where reading fails
  std::set<std::thread::id> threads;
  std::atomic<int> inside{0}, mostInside{0};

 private:
  // The call is counted before any lock is taken. The mutex makes the bodies of Open and Read run
  // one after the other, so counting under it would hide two threads that call at once.
  void Enter() {
    const int now = ++inside;
    int seen = mostInside;
    // A failed exchange reloads `seen` with the current maximum, so the loop ends once this call's
    // count is stored or another thread has stored one at least as high.
    while (now > seen && !mostInside.compare_exchange_weak(seen, now)) {
    }
    std::lock_guard lock(m_mutex);
    threads.insert(std::this_thread::get_id());
  }
  void Leave() { --inside; }

  std::map<int32_t, size_t> m_lengths;
  std::map<int32_t, PcmBlock> m_data;
  size_t m_blockBytes;
  std::mutex m_mutex;
  int32_t m_index = -1;
  size_t m_at = 0;
};

// What the fake encoders wrote, and how they were driven.
struct SinkLog {
  // Guards the other members while sinks run on several threads. `changed` is notified when a sink
  // is opened and after each successful write.
  std::mutex mutex;
  std::condition_variable changed;
  // A sink makes its entry when it is constructed, so an empty entry means opened but not yet
  // written, and the map's size counts the tracks whose sink was opened.
  std::map<int32_t, PcmBlock> written;
  std::map<int32_t, std::string> ending;  // "complete", "shorter" or "aborted"
  int open = 0, mostOpen = 0, writes = 0;
};

// Tests fill this by position: delay, failing track, failing write, track that cannot open. The
// default of -1 matches no track index, so it turns that failure off.
struct SinkBehaviour {
  std::chrono::milliseconds perWrite{0};
  int32_t failTrack = -1;  // this track's sink fails at its failWrite-th write
  // Counted from 1: with 3, two blocks are stored and the third write is refused.
  int failWrite = 0;
  int32_t cannotOpen = -1;
};

// The object's lifetime stands for a running encoder: the constructor raises the open count and
// the destructor lowers it, so a sink counts as open until the job destroys it, even after Finish
// or Abort.
class FakeSink : public TrackSink {
 public:
  FakeSink(SinkLog& log, int32_t index, const SinkBehaviour& how)
      : m_log(log), m_index(index), m_how(how) {
    std::lock_guard lock(m_log.mutex);
    m_log.mostOpen = std::max(m_log.mostOpen, ++m_log.open);
    // Creates the empty entry, which tells a track with an opened sink from one that has none.
    m_log.written[index];
    m_log.changed.notify_all();
  }
  ~FakeSink() override {
    std::lock_guard lock(m_log.mutex);
    --m_log.open;
  }
  bool Write(const PcmBlock& block, QString* reason) override {
    // Sleeps before taking the lock, or the slow writes of different sinks would queue behind each
    // other instead of overlapping.
    std::this_thread::sleep_for(m_how.perWrite);
    std::lock_guard lock(m_log.mutex);
    // The write count advances just for the failing track, since the first test short-circuits for
    // the others. The refused block is not stored.
    if (m_index == m_how.failTrack && ++m_writes == m_how.failWrite) {
      *reason = QStringLiteral("encoder died");
      return false;
    }
    PcmBlock& out = m_log.written[m_index];
    out.insert(out.end(), block.begin(), block.end());
    ++m_log.writes;
    m_log.changed.notify_all();
    return true;
  }
  bool Finish(bool complete, QString*) override {
    End(complete ? "complete" : "shorter");
    return true;
  }
  void Abort() override { End("aborted"); }

 private:
  // A later call overwrites an earlier one, so the log shows the last way in which the sink was
  // ended.
  void End(const char* how) {
    std::lock_guard lock(m_log.mutex);
    m_log.ending[m_index] = how;
  }
  SinkLog& m_log;
  int32_t m_index;
  SinkBehaviour m_how;
  int m_writes = 0;
};

// The factory holds the log by reference, so the log must outlive the job and its sinks; the
// behaviour is copied. A null sink with a reason set is how a factory reports that it could not
// start.
SinkFactory FakeSinks(SinkLog& log, SinkBehaviour how = {}) {
  return [&log, how](int32_t index, TrackOutcome* failure) -> std::unique_ptr<TrackSink> {
    if (index == how.cannotOpen) {
      failure->reason = QStringLiteral("cannot create the file");
      return nullptr;
    }
    return std::make_unique<FakeSink>(log, index, how);
  };
}

// The map is sorted by index, so the tracks are listed in disc order whatever order the test wrote
// them in.
std::vector<ParallelTrack> Tracks(const std::map<int32_t, size_t>& lengths) {
  std::vector<ParallelTrack> tracks;
  for (const auto& [index, bytes] : lengths) tracks.push_back({index, bytes});
  return tracks;
}

// Events carry track numbers, which are one above the index used by the source and the sinks:
// index 3 is reported as 4.
struct RunResult {
  JobSummary summary;
  std::map<int, TrackOutcome> finished;  // by track number
  std::vector<int> started;
};

// Every event other than Started is taken as the end of its track. A track started twice would
// appear twice in `started`, while a second ending would replace the first.
RunResult RunJob(
    ParallelJob& job, const std::function<void()>& tick = [] {}) {
  RunResult r;
  r.summary = job.Run(
      [&](const JobEvent& e) {
        if (e.kind == JobEvent::Started)
          r.started.push_back(e.number);
        else
          r.finished[e.number] = e.outcome;
      },
      tick, 5ms);
  return r;
}

TEST(PcmBudget, TakesBytesUpToTheBoundAndWaitsBeyondIt) {
  PcmBudget budget(1000);
  EXPECT_TRUE(budget.Acquire(600));
  EXPECT_TRUE(budget.Acquire(400));
  std::atomic<bool> got{false};
  std::thread reader([&] { got = budget.Acquire(1); });
  // Waiting until the reader is counted as blocked gives the next check its meaning: without it,
  // `got` could be false just because the thread had not run yet.
  ASSERT_TRUE(qm::test::WaitUntil([&] { return budget.Waits() == 1; }));
  EXPECT_FALSE(got) << "took a byte past the bound";
  budget.Release(600);
  reader.join();
  EXPECT_TRUE(got);
  // 600 + 400 fills the bound, releasing 600 leaves 400, and the waiting byte makes 401. The peak
  // stays at the earlier 1000.
  EXPECT_EQ(budget.Held(), 401u);
  EXPECT_EQ(budget.Peak(), 1000u);
  EXPECT_EQ(budget.Waits(), 1);
}

TEST(PcmBudget, ABlockLargerThanTheBoundMovesAloneAndCancelWakesTheReader) {
  PcmBudget budget(100);
  EXPECT_TRUE(budget.Acquire(250));  // nothing held: it passes
  // Three states: -1 while Acquire has not returned, 0 when it refused, 1 when it took the bytes.
  std::atomic<int> result{-1};
  std::thread reader([&] { result = budget.Acquire(10) ? 1 : 0; });
  ASSERT_TRUE(qm::test::WaitUntil([&] { return budget.Waits() == 1; }));
  EXPECT_EQ(result, -1);
  budget.Cancel();
  reader.join();
  EXPECT_EQ(result, 0);
  // Cancelling lasts: a later request is refused at once. The 250 bytes are still held, so a
  // request that waited here would have nobody to release it.
  EXPECT_FALSE(budget.Acquire(1));
}

TEST(TrackPipe, BlocksComeOutInOrderAndGiveTheirBytesBack) {
  PcmBudget budget(1 << 20);
  TrackPipe pipe(budget);
  ASSERT_TRUE(pipe.Push({1, 2, 3}));
  ASSERT_TRUE(pipe.Push({4, 5}));
  pipe.End(ReadEnd::Complete);
  EXPECT_EQ(budget.Held(), 5u);
  EXPECT_EQ(pipe.Pop(), (PcmBlock{1, 2, 3}));
  EXPECT_EQ(budget.Held(), 2u);
  EXPECT_EQ(pipe.Pop(), (PcmBlock{4, 5}));
  // The end shows once the queued blocks are drained, though End was called before the first Pop.
  EXPECT_EQ(pipe.Pop(), std::nullopt);
  EXPECT_EQ(pipe.Ended(), ReadEnd::Complete);
  // Counts all that went in, so popping does not lower it, unlike the budget's held bytes.
  EXPECT_EQ(pipe.BytesPushed(), 5u);
}

TEST(TrackPipe, AnAbandonedTrackFreesItsBytesAndNeverHoldsTheReader) {
  PcmBudget budget(4);
  TrackPipe pipe(budget);
  ASSERT_TRUE(pipe.Push({1, 2, 3, 4}));
  pipe.Abandon();
  EXPECT_EQ(budget.Held(), 0u);
  // Push still reports success for an abandoned track: the bytes are dropped, so the reader can go
  // on through a track whose encoder is gone.
  ASSERT_TRUE(pipe.Push({5, 6, 7, 8}));  // would wait for room if it were kept
  ASSERT_TRUE(pipe.Push({9, 10, 11, 12}));
  EXPECT_EQ(budget.Held(), 0u);
  EXPECT_EQ(pipe.Pop(), std::nullopt);
}

class ParallelJobTest : public ::testing::TestWithParam<int> {};

// Every track arrives whole, whatever the number of encoders; the drive is opened in track
// order and read on one thread, never by two at once.
TEST_P(ParallelJobTest, EveryTrackArrivesWholeFromOneReaderInOrder) {
  // The gaps at 2 and 5 tell indexes from positions in the list, and the track of 1 byte is a lone
  // short block. All tracks together are 102001 bytes, below the bound of 1 << 20, so memory does
  // not hold the reader up here.
  const std::map<int32_t, size_t> lengths = {{0, 30000}, {1, 5000}, {3, 47000}, {4, 1}, {6, 20000}};
  FakeSource source(lengths, 4096);
  SinkLog log;
  ParallelJob job(source, FakeSinks(log, {1ms}), Tracks(lengths), {GetParam(), 1 << 20, {}});
  const RunResult r = RunJob(job);
  EXPECT_EQ(r.summary.ripped, 5);
  EXPECT_EQ(source.opened, (std::vector<int32_t>{0, 1, 3, 4, 6}));
  EXPECT_EQ(source.threads.size(), 1u);
  EXPECT_EQ(source.mostInside, 1);
  std::vector<int> started = r.started;  // encoders start side by side, in any order
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<int>{1, 2, 4, 5, 7}));
  for (const auto& [index, bytes] : lengths) {
    EXPECT_TRUE(log.written[index] == TrackBytes(index, bytes)) << "track " << index;
    EXPECT_EQ(log.ending[index], "complete") << "track " << index;
    EXPECT_EQ(r.finished.at(index + 1).result, TrackResult::Written) << "track " << index;
  }
  EXPECT_LE(log.mostOpen, GetParam());
  EXPECT_EQ(job.Budget().Held(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Encoders, ParallelJobTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "_encoders"; });

// Three encoders are open at the same time: each waits in its first write until all three exist.
TEST(ParallelJob, UpToNEncodersRunAtOnce) {
  const std::map<int32_t, size_t> lengths = {{0, 9000}, {1, 9000}, {2, 9000}, {3, 9000}};
  FakeSource source(lengths, 3000);
  SinkLog log;
  SinkFactory inner = FakeSinks(log);
  SinkFactory waiting = [&](int32_t index, TrackOutcome* failure) {
    // The sink is made before the lock is taken because its constructor locks the same mutex. The
    // wait below releases it, so that the other sinks can be constructed.
    auto sink = inner(index, failure);
    std::unique_lock lock(log.mutex);
    // Tests the peak, not the current count, which may have dropped again before a waiter wakes.
    // With fewer than three encoders the wait runs out after 10 s, and the check on mostOpen fails
    // instead of the test hanging.
    log.changed.wait_for(lock, 10s, [&] { return log.mostOpen >= 3 || index == 3; });
    return sink;
  };
  ParallelJob job(source, waiting, Tracks(lengths), {3, 1 << 20, {}});
  const RunResult r = RunJob(job);
  EXPECT_EQ(r.summary.ripped, 4);
  EXPECT_EQ(log.mostOpen, 3);
}

// Slow encoders and a small bound: the reader waits, and no more than the bound ever waits
// between reader and encoders.
TEST(ParallelJob, TheReaderWaitsAtTheMemoryBound) {
  const std::map<int32_t, size_t> lengths = {{0, 400000}, {1, 300000}, {2, 500000}};
  FakeSource source(lengths, 8192);
  SinkLog log;
  const size_t bound = 64 * 1024;
  ParallelJob job(source, FakeSinks(log, {2ms}), Tracks(lengths), {2, bound, {}});
  size_t mostHeld = 0;
  // The tick samples the held bytes while the job runs, as a check on the budget's own peak.
  const RunResult r = RunJob(job, [&] { mostHeld = std::max(mostHeld, job.Budget().Held()); });
  EXPECT_EQ(r.summary.ripped, 3);
  EXPECT_GT(job.Budget().Waits(), 0);
  EXPECT_LE(job.Budget().Peak(), bound);
  EXPECT_LE(mostHeld, bound);
  // A block of at most 8192 bytes has to wait only when it no longer fits, so at that moment more
  // than 65536 - 8192 = 57344 bytes are held.
  EXPECT_GE(job.Budget().Peak(), bound - 8192) << "the reader never ran ahead";
  for (const auto& [index, bytes] : lengths)
    EXPECT_TRUE(log.written[index] == TrackBytes(index, bytes)) << "track " << index;
}

// Each case makes the track at index 1, reported as number 2, fail in a different place.
struct FailureCase {
  const char* name;
  SinkBehaviour sinks;
  std::set<int32_t> sourceOpenFails;
  std::map<int32_t, size_t> sourceReadFails;
  const char* reason;
  const char* ending;  // of the failed track's sink; "" when none was opened
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class ParallelJobFailures : public ::testing::TestWithParam<FailureCase> {};

// One track fails; the others are written whole, and the failure is that track's alone.
TEST_P(ParallelJobFailures, AFailingTrackLeavesTheOthersComplete) {
  const FailureCase& c = GetParam();
  // Track 1 is ten blocks of 4000, so a failure at the third write or at byte 12000 falls inside
  // it.
  const std::map<int32_t, size_t> lengths = {{0, 20000}, {1, 40000}, {2, 20000}, {3, 30000}};
  FakeSource source(lengths, 4000);
  source.failOpen = c.sourceOpenFails;
  source.failReadAt = c.sourceReadFails;
  SinkLog log;
  ParallelJob job(source, FakeSinks(log, c.sinks), Tracks(lengths), {2, 1 << 20, {}});
  const RunResult r = RunJob(job);
  EXPECT_EQ(r.summary.ripped, 3);
  EXPECT_EQ(r.summary.failed, 1);
  ASSERT_EQ(r.finished.size(), 4u);
  EXPECT_EQ(r.finished.at(2).result, TrackResult::Failed);
  EXPECT_TRUE(r.finished.at(2).reason.contains(QLatin1String(c.reason)))
      << r.finished.at(2).reason.toStdString();
  // Looks the entry up with count first, so a track without a sink compares as "" and no entry is
  // added.
  EXPECT_EQ(log.ending.count(1) ? log.ending[1] : "", c.ending);
  for (int32_t index : {0, 2, 3}) {
    EXPECT_TRUE(log.written[index] == TrackBytes(index, lengths.at(index))) << "track " << index;
    EXPECT_EQ(r.finished.at(index + 1).result, TrackResult::Written) << "track " << index;
  }
  EXPECT_EQ(job.Budget().Held(), 0u);
}

// In the first case two blocks (8000 bytes) are stored before the third write fails. The two cases
// with an empty ending also require that no sink is left to abort, even when it is the source that
// cannot open the track.
INSTANTIATE_TEST_SUITE_P(
    Failures, ParallelJobFailures,
    ::testing::Values(
        FailureCase{"encoder_fails_midway", {0ms, 1, 3, -1}, {}, {}, "encoder died", "aborted"},
        FailureCase{"encoder_cannot_start", {0ms, -1, 0, 1}, {}, {}, "cannot create", ""},
        FailureCase{"track_cannot_be_opened", {}, {1}, {}, "no such track", ""},
        FailureCase{"track_fails_midway", {}, {}, {{1, 12000}}, "bad sector", "aborted"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop while two encoders run: both end as shorter files of what was read, no further track
// starts, and the reader lets go.
TEST(ParallelJob, AStopEndsEveryRunningTrackAsAShorterFile) {
  // At 4096 bytes and 1 ms a write, a track takes 977 writes, so close to a second at least: time
  // enough for a tick to stop the job midway.
  const std::map<int32_t, size_t> lengths = {
      {0, 4000000}, {1, 4000000}, {2, 4000000}, {3, 4000000}};
  FakeSource source(lengths, 4096);
  SinkLog log;
  ParallelJob job(source, FakeSinks(log, {1ms}), Tracks(lengths), {2, 1 << 20, {}});
  const RunResult r = RunJob(job, [&] {
    // Stop is called with this lock held, so it must not wait for a sink, whose writes need the
    // same mutex. It may also be called on several ticks.
    std::lock_guard lock(log.mutex);
    // The size is tested first because operator[] inserts: asking for track 0 or 1 too early would
    // add entries and count sinks that do not exist.
    if (log.written.size() == 2 && log.written[0].size() > 0 && log.written[1].size() > 0)
      job.Stop();
  });
  std::vector<int> started = r.started;
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.summary.stopped, 2);
  EXPECT_EQ(r.summary.ripped, 0);
  for (int32_t index : {0, 1}) {
    EXPECT_EQ(r.finished.at(index + 1).result, TrackResult::Stopped);
    EXPECT_EQ(log.ending[index], "shorter");
    const PcmBlock& got = log.written[index];
    const PcmBlock all = TrackBytes(index, lengths.at(index));
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), all.size());
    // A shorter file must be an exact beginning of the track, with no gap where the stop came.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin())) << "track " << index;
  }
  EXPECT_EQ(log.written.count(2), 0u);
}

// Notes what it sees, on which thread.
struct RecordingObserver : PcmObserver {
  // Takes no lock, so the job has to make these calls from one thread at a time; the thread ids
  // are collected to check that for Pcm.
  void TrackStarting(int32_t index) override { starts.push_back(index); }
  void Pcm(int32_t index, const uint8_t* data, size_t bytes) override {
    seen[index].insert(seen[index].end(), data, data + bytes);
    threads.insert(std::this_thread::get_id());
  }
  void TrackRead(int32_t index, ReadEnd end) override { ends[index] = end; }
  void DiscRead() override { ++discEnds; }
  std::vector<int32_t> starts;
  std::map<int32_t, PcmBlock> seen;
  std::map<int32_t, ReadEnd> ends;
  std::set<std::thread::id> threads;
  int discEnds = 0;
};

// The observer sees every byte of every track in order, on the reader's thread.
TEST(ParallelJob, TheObserverSeesEveryTrackOnTheReaderThread) {
  const std::map<int32_t, size_t> lengths = {{0, 10000}, {2, 7000}, {5, 12345}};
  FakeSource source(lengths, 1000);
  SinkLog log;
  RecordingObserver observer;
  ParallelJob job(source, FakeSinks(log), Tracks(lengths), {3, 1 << 20, {&observer}});
  RunJob(job);
  // The source notes its callers in Open and Read, so equal sets mean that the observer ran on the
  // very thread that reads the drive.
  EXPECT_EQ(observer.threads, source.threads);
  EXPECT_EQ(observer.starts, (std::vector<int32_t>{0, 2, 5}));
  for (const auto& [index, bytes] : lengths) {
    EXPECT_TRUE(observer.seen[index] == TrackBytes(index, bytes)) << "track " << index;
    EXPECT_EQ(observer.ends[index], ReadEnd::Complete) << "track " << index;
  }
  EXPECT_EQ(observer.discEnds, 1);
}

// Reads every track twice and hands on the second read only when both agree, as a verifying
// read does: the source is opened twice per track, yet the observers and the sinks get each
// track's bytes once.
class TwiceRead : public ReadStrategy {
 public:
  ReadEnd ReadTrack(TrackSource& source, int32_t index, const Delivery& out, QString* reason,
                    std::optional<TrackMessage>* message) override {
    // Both passes are kept whole in memory, and nothing is delivered before they are compared, so
    // a mismatch leaves no bytes with the sinks or observers.
    std::vector<PcmBlock> first, second;
    for (std::vector<PcmBlock>* pass : {&first, &second}) {
      if (!source.Open(index, reason)) return ReadEnd::Failed;
      for (PcmBlock block; source.Read(&block, reason) && !block.empty();) pass->push_back(block);
      source.Close();
    }
    // Compares block by block, so the same bytes cut at different places would count as different
    // too.
    if (first != second) {
      *reason = QStringLiteral("the reads differ");
      *message = TrackMessage::InBox(*reason);
      return ReadEnd::Failed;
    }
    // The blocks are moved out, which is fine as `second` is not used again. A refused delivery
    // ends the track as stopped, not failed.
    for (PcmBlock& block : second)
      if (!out.deliver(std::move(block))) return ReadEnd::Stopped;
    return ReadEnd::Complete;
  }
};

TEST(ParallelJob, AReadStrategyMayReadATrackAgainAndHandsItOnOnce) {
  // 7001 bytes end in a block of a single byte, so a tail lost between the passes and the delivery
  // would show.
  const std::map<int32_t, size_t> lengths = {{0, 5000}, {1, 7001}};
  FakeSource source(lengths, 1000);
  SinkLog log;
  RecordingObserver observer;
  TwiceRead twice;
  ParallelJob job(source, FakeSinks(log), Tracks(lengths), {2, 1 << 20, {&observer}, &twice});
  const RunResult r = RunJob(job);
  EXPECT_EQ(r.summary.ripped, 2);
  EXPECT_EQ(source.opened, (std::vector<int32_t>{0, 0, 1, 1}));
  for (const auto& [index, bytes] : lengths) {
    EXPECT_TRUE(observer.seen[index] == TrackBytes(index, bytes)) << "track " << index;
    std::lock_guard lock(log.mutex);
    EXPECT_TRUE(log.written[index] == TrackBytes(index, bytes)) << "track " << index;
  }
}

}  // namespace
