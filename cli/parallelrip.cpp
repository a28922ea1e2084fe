#include "parallelrip.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "encodercommand.h"
#include "enginehandles.h"
#include "extraction.h"
#include "jobprogressview.h"
#include "paralleltracks.h"
#include "progressline.h"
#include "ripproof.h"

namespace qm::cli {

namespace {

// The checksums of one track, summed by the reader as it hands the blocks on. After each block
// the values so far are kept, so a track that ends early is proven over what reached its file,
// as one read and written at once would be.
class TrackSums {
 public:
  struct Mark {
    uint64_t bytes = 0;
    verify::ChecksumValues values;
    int suspicious = 0;
  };

  explicit TrackSums(std::unique_ptr<verify::TrackChecksums> sums) : m_sums(std::move(sums)) {
    m_marks.push_back({0, m_sums->Values(), 0});
  }
  // On the reader thread. `problems`: the drive's count for the track so far, or -1.
  void Add(const uint8_t* data, size_t bytes, DWORD problems) {
    m_sums->Add(data, bytes);
    Mark mark{m_marks.back().bytes + bytes, m_sums->Values(), m_marks.back().suspicious};
    if (problems != static_cast<DWORD>(-1)) mark.suspicious = static_cast<int>(problems);
    std::lock_guard lock(m_mutex);
    m_marks.push_back(mark);
  }
  // The values over the track's first `bytes`, a boundary of the blocks read.
  Mark At(uint64_t bytes) const {
    std::lock_guard lock(m_mutex);
    auto it = std::upper_bound(m_marks.begin(), m_marks.end(), bytes,
                               [](uint64_t b, const Mark& m) { return b < m.bytes; });
    return *std::prev(it);
  }

 private:
  std::unique_ptr<verify::TrackChecksums> m_sums;  // the reader's alone
  mutable std::mutex m_mutex;                      // m_marks' size, which the reader changes
  std::vector<Mark> m_marks;
};

struct PlannedTrack {
  QString name;  // within the extraction folder
  QString path;
  std::unique_ptr<TrackSums> sums;  // with a proof
};

void PrintSpeeds(const ripping::ParallelJob& job, int workers) {
  const ripping::JobProgress p = job.Progress();
  std::fprintf(stderr,
               "Read at %.1fx real time, encoded at %.1fx with %d encoders; at most %.1f MB of "
               "PCM waited\n",
               RealTimeMultiple(p.readBytes, p.readSeconds),
               RealTimeMultiple(p.encodedBytes, p.seconds), workers,
               job.Budget().Peak() / 1048576.0);
}

}  // namespace

std::optional<ripping::JobSummary> RunParallelRip(CliRipContext& ctx, int jobs,
                                                  size_t bufferBytes) {
  const ripping::RipFormat format = ctx.Format();
  QString why;
  // The format's own checks first, with no track named yet: a format that cannot be written is
  // left to the one-track-at-a-time job, which says why for each track.
  if (!ripping::MakeSinkFactory({format, {}, {}}, &why)) return std::nullopt;
  const OutputFormat kind = *format.format;
  MainState& state = ctx.State();
  const auto drive = static_cast<DWORD>(state.CurrentDrive);

  ripping::BeginJob(ctx);
  const QString program = ripping::EncoderProgramOf(format);
  if (!program.isEmpty() && ripping::FindEncoderProgram(program).isEmpty())
    ripping::ReportMissingEncoder(ctx, program);

  // Names in track order, as one track at a time names them; a refused track fails at once.
  ripping::JobSummary summary;
  ripping::SinkSetup setup{format, {}, {}};
  if (ctx.TagsEnabled()) setup.tags = std::make_shared<const metadata::DiscMetadata>(ctx.disc);
  std::map<int, PlannedTrack> planned;  // by track number
  std::vector<ripping::ParallelTrack> tracks;
  for (int row = 0; row < ctx.RowCount(); ++row) {
    if (!ctx.RowChecked(row)) continue;
    const int32_t index = ctx.RowTrackIndex(row);
    const int number = index + 1;
    const std::optional<ripping::TrackOutcome> refused = ripping::PrepareTrack(ctx, index, kind);
    PlannedTrack& track = planned[number];
    track.name = ctx.currentFile.name;
    track.path = ripping::TrackPath(ctx, index, kind);
    if (ctx.proof) track.sums = std::make_unique<TrackSums>(ctx.proof->NewTrackSums(number));
    if (refused) {
      if (ctx.proof)
        ctx.proof->TrackFinished(number, track.name, *refused, track.sums->At(0).values, 0);
      ++summary.failed;
      ctx.TrackFinished(number, *refused);
      continue;
    }
    setup.targets[index] = {track.path, ripping::WmaTrackTags(ctx, number)};
    const DWORD length = BASS_CD_GetTrackLength(drive, static_cast<DWORD>(index));
    tracks.push_back({index, length == static_cast<DWORD>(-1) ? 0 : uint64_t(length)});
  }
  if (tracks.empty()) {
    if (ctx.proof) summary.logPath = ctx.proof->WriteFiles(&summary.notWritten);
    return summary;
  }
  const ripping::SinkFactory sinks = ripping::MakeSinkFactory(setup, &why);

  ripping::DoorLock door(state.CurrentDrive);
  ripping::CdTrackSource source(drive, ripping::ReadBlockBytes(format));
  ripping::ParallelOptions options{jobs, bufferBytes, {}};
  if (ctx.proof) {
    options.observer = [&](int32_t index, const uint8_t* data, size_t bytes) {
      planned.at(index + 1).sums->Add(data, bytes, BASS_CD_StreamGetProblems(source.Stream()));
    };
  }
  ripping::ParallelJob job(source, sinks, tracks, options);
  ProgressBlock view;
  const bool terminal = ProgressOnTerminal();
  const ripping::JobSummary run = job.Run(
      [&](const ripping::JobEvent& event) {
        if (event.kind != ripping::JobEvent::Finished) return;
        view.Clear();
        const PlannedTrack& track = planned.at(event.number);
        if (ctx.proof) {
          const TrackSums::Mark mark = track.sums->At(event.encodedBytes);
          ctx.proof->TrackFinished(event.number, track.name, event.outcome, mark.values,
                                   mark.suspicious);
        }
        ctx.currentFile = {event.number, track.name};
        ctx.TrackFinished(event.number, event.outcome);
      },
      [&] {
        if (CliRipContext::Interrupted() && !job.Stopping()) job.Stop();
        if (terminal) view.Draw(JobProgressLines(job.Progress()));
      },
      std::chrono::milliseconds(100));
  view.Clear();
  PrintSpeeds(job, std::min<int>(jobs, int(tracks.size())));
  summary.ripped += run.ripped;
  summary.failed += run.failed;
  summary.stopped += run.stopped;
  if (ctx.proof) summary.logPath = ctx.proof->WriteFiles(&summary.notWritten);
  return summary;
}

}  // namespace qm::cli
