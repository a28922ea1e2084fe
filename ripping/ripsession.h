// One ripping job, as the window and quillmere-rip both run it: one reader thread reads the
// drive in track order, a bounded read-ahead feeds up to `jobs` sinks (one per track, from the
// format table), the checksums and the rip proof see every block, and the host hears of each
// track's start and end, of the progress and of each failure's box, on the thread that runs the
// session.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "paralleljob.h"
#include "readmode.h"
#include "ripcontext.h"
#include "shiftedsums.h"
#include "trackloop.h"

namespace qm::ripping {

class PressingSums;
class LibraryFinish;

struct SessionOptions {
  int jobs = 1;                           // tracks encoded at once
  size_t bufferBytes = size_t{64} << 20;  // PCM read but not yet encoded, at most
  // See every track's PCM once, on the reader thread (the proof's checksums come first).
  std::vector<std::shared_ptr<PcmObserver>> observers;
  // How each track is read; null reads it once.
  std::shared_ptr<ReadStrategy> reading;
  // How often the host hears of the progress and is asked whether to stop.
  std::chrono::milliseconds tick{100};
  // How a physical drive is read when `reading` is null; disc images are read once.
  ReadModeOptions readMode = {};
  // Pre-emphasised tracks in a lossy format go through the de-emphasis filter.
  bool deemphasis = true;
  // The files' loudness, cover and ids for a music library; null: none.
  std::shared_ptr<LibraryFinish> library;
};

// What the reading and encoding achieved, for quillmere-rip's line on speeds.
struct SessionSpeeds {
  JobProgress progress;
  size_t peakBytes = 0;  // the most PCM that waited at once
  int workers = 0;
};

class RipSession {
 public:
  RipSession(RipContext& ctx, SessionOptions options);
  ~RipSession();
  RipSession(const RipSession&) = delete;
  RipSession& operator=(const RipSession&) = delete;

  // Rips the context's checked rows on the calling thread's behalf: the context's hooks run on
  // it, in the order things happened. Returns when every track is done and the rip log and cue
  // sheet are written (with a proof).
  JobSummary Run();
  // Any thread, before or during Run: every running track ends as a shorter file and no further
  // track starts.
  void Stop();
  SessionSpeeds Speeds() const { return m_speeds; }

 private:
  struct Plan;
  class ProofSums;
  bool PlanTracks(Plan& plan, JobSummary& summary);
  void RunTracks(Plan& plan, JobSummary& summary);
  void Finished(Plan& plan, const JobEvent& event, JobSummary& summary);
  std::vector<verify::ShiftedSum> WholeTrackAtPressings(PressingSums& pressings, int32_t index,
                                                        ParallelJob& job);

  RipContext& m_ctx;
  SessionOptions m_options;
  std::mutex m_mutex;  // m_job, m_stop
  ParallelJob* m_job = nullptr;
  bool m_stop = false;
  SessionSpeeds m_speeds;
};

}  // namespace qm::ripping
