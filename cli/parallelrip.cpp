#include "parallelrip.h"

#include <cstdio>

#include "cliripcontext.h"
#include "encodercommand.h"
#include "enginehandles.h"
#include "extraction.h"
#include "jobprogressview.h"
#include "paralleltracks.h"
#include "progressline.h"
#include "trackloop.h"

namespace qm::cli {

namespace {

ripping::WmaTagList TagList(const ParallelRipRequest& request, const MainState& state) {
  ripping::WmaTagList tags;
  if (!request.tags) return tags;
  for (int i = 0; i < 8; ++i) {
    if (request.tagTexts[i].isEmpty() || state.WmaTagNames[i].isEmpty()) continue;
    tags.emplace_back(state.WmaTagNames[i], request.tagTexts[i]);
  }
  return tags;
}

void PrintSummary(const ripping::ParallelJob& job, int workers) {
  const ripping::JobProgress p = job.Progress();
  std::fprintf(stderr,
               "Read at %.1fx real time, encoded at %.1fx with %d encoders; at most %.1f MB of "
               "PCM waited\n",
               RealTimeMultiple(p.readBytes, p.readSeconds),
               RealTimeMultiple(p.encodedBytes, p.seconds), workers,
               job.Budget().Peak() / 1048576.0);
}

}  // namespace

std::optional<int> RunParallelRip(const ParallelRipRequest& request) {
  MainState state;
  state.CurrentDrive = int32_t(request.drive);
  ripping::SetWmaTagNames(state);
  QString why;
  const ripping::SinkFactory sinks = ripping::MakeSinkFactory(
      {request.drive, request.format, request.folder, TagList(request, state)}, &why);
  if (!sinks) return std::nullopt;

  std::vector<int32_t> indexes;
  std::vector<ripping::ParallelTrack> tracks;
  for (const DiscTrack& t : request.tracks) {
    indexes.push_back(t.index);
    tracks.push_back({t.index, uint64_t(t.bytes)});
  }
  CliRipContext context(state, request.folder, request.format, request.tags, request.tagTexts,
                        indexes);
  const QString program = ripping::EncoderProgramOf(request.format);
  if (!program.isEmpty() && ripping::FindEncoderProgram(program).isEmpty())
    ripping::ReportMissingEncoder(context, program);

  ripping::DoorLock door(request.drive);
  ripping::CdTrackSource source(request.drive, ripping::ReadBlockBytes(request.format));
  ripping::ParallelJob job(source, sinks, tracks, {request.jobs, request.bufferBytes, {}});
  ProgressBlock view;
  const bool terminal = ProgressOnTerminal();
  const ripping::JobSummary summary = job.Run(
      [&](const ripping::JobEvent& event) {
        if (event.kind != ripping::JobEvent::Finished) return;
        view.Clear();
        context.TrackFinished(event.number, event.outcome);
      },
      [&] {
        if (CliRipContext::Interrupted() && !job.Stopping()) job.Stop();
        if (terminal) view.Draw(JobProgressLines(job.Progress()));
      },
      std::chrono::milliseconds(100));
  view.Clear();
  const bool interrupted = CliRipContext::Interrupted();
  PrintSummary(job, std::min<int>(request.jobs, int(tracks.size())));
  std::printf("%s\n",
              ripping::CompletionText(summary.ripped, request.folder).toLocal8Bit().constData());
  std::fflush(stdout);
  if (interrupted) return 128 + CliRipContext::InterruptSignal();
  return summary.ripped == int(tracks.size()) ? 0 : 1;
}

}  // namespace qm::cli
