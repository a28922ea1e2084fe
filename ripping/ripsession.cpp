#include "ripsession.h"

#include <algorithm>
#include <map>

#include "checkedreading.h"
#include "deemphasissink.h"
#include "drivehold.h"
#include "encodercommand.h"
#include "enginehandles.h"
#include "enginetrack.h"
#include "errorlog.h"
#include "extraction.h"
#include "libraryfinish.h"
#include "paralleltracks.h"
#include "pressingsums.h"
#include "rippinglog.h"
#include "ripproof.h"

namespace qm::ripping {

// The checksums of the proof, summed by the reader as it hands the blocks on. After each block
// the values so far are kept, so a track that ends early is proven over what reached its file.
class RipSession::ProofSums : public PcmObserver {
 public:
  struct Mark {
    uint64_t bytes = 0;
    verify::ChecksumValues values;
    int suspicious = 0;
  };

  ProofSums(RipProof& proof, const CdTrackSource& source) : m_proof(proof), m_source(source) {}

  // On the job's thread, before the reader starts.
  void Add(int32_t index) {
    Track& track = m_tracks[index];
    track.sums = m_proof.NewTrackSums(index + 1);
    track.marks.push_back({0, track.sums->Values(), 0, false});
  }
  void Pcm(int32_t index, const uint8_t* data, size_t bytes) override {
    Track& track = m_tracks.at(index);
    track.sums->Add(data, bytes);
    const DWORD problems = BASS_CD_StreamGetProblems(m_source.Stream());
    verify::ChecksumValues values = track.sums->Values();
    std::lock_guard lock(m_mutex);
    const Kept& last = track.marks.back();
    Kept mark{last.bytes + bytes, std::move(values), last.suspicious, false};
    if (problems != static_cast<DWORD>(-1)) mark.suspicious = static_cast<int>(problems);
    // The offsets' checksums, a few thousand values, are settled once there are any (the track
    // is past its 450th sector): they are kept once.
    mark.offsets = !mark.values.frame450ByOffset.empty();
    if (mark.offsets && track.offsets.empty())
      track.offsets = std::move(mark.values.frame450ByOffset);
    std::vector<uint32_t>().swap(mark.values.frame450ByOffset);  // its memory too
    track.marks.push_back(std::move(mark));
  }
  // The values over the track's first `bytes`, a boundary of the blocks read.
  Mark At(int32_t index, uint64_t bytes) const {
    const Track& track = m_tracks.at(index);
    std::lock_guard lock(m_mutex);
    auto it = std::upper_bound(track.marks.begin(), track.marks.end(), bytes,
                               [](uint64_t b, const Kept& m) { return b < m.bytes; });
    const Kept& kept = *std::prev(it);
    Mark mark{kept.bytes, kept.values, kept.suspicious};
    if (kept.offsets) mark.values.frame450ByOffset = track.offsets;
    return mark;
  }

 private:
  struct Kept {
    uint64_t bytes = 0;
    verify::ChecksumValues values;  // without the offsets' checksums
    int suspicious = 0;
    bool offsets = false;  // the offsets' checksums were there
  };
  struct Track {
    std::unique_ptr<verify::TrackChecksums> sums;  // the reader's alone
    std::vector<Kept> marks;
    std::vector<uint32_t> offsets;
  };
  RipProof& m_proof;
  const CdTrackSource& m_source;
  std::map<int32_t, Track> m_tracks;  // its shape fixed before the reader starts
  mutable std::mutex m_mutex;         // the marks, which the reader lengthens
};

struct RipSession::Plan {
  RipFormat format;
  SinkSetup setup;
  std::map<int, QString> names;  // by track number, within the extraction folder
  std::vector<ParallelTrack> tracks;
  QString unwritable;  // why the format cannot be written at all
};

namespace {

void Once(RipContext& ctx, const QString& key, const QString& text) {
  if (ctx.reportedOnce.contains(key)) return;
  ctx.reportedOnce.insert(key);
  ctx.Raise(TrackMessage::InBox(text, DlgIcon::Exclamation));
}

// The encoder program the format needs and the system lacks; empty when none is missing.
QString MissingProgram(const RipFormat& format) {
  const QString program = EncoderProgramOf(format);
  return !program.isEmpty() && FindEncoderProgram(program).isEmpty() ? program : QString();
}

// Tells the user once per job that the format's encoder program or WMA rates are missing.
void ReportMissingParts(RipContext& ctx, const RipFormat& format) {
  if (format.format == OutputFormat::Wma && !format.bitrate)
    Once(ctx, QStringLiteral("wma"),
         QStringLiteral(
             "No WMA bitrate is available, because no WMA encoder was found at start-up.\r\n"
             "No WMA file can be written; please choose another output format."));
  const QString program = MissingProgram(format);
  if (!program.isEmpty())
    Once(ctx, program,
         QStringLiteral("The encoder program \"%1\" was not found, so this track cannot be "
                        "converted.\r\nInstall the package \"%2\" (apt install %2) and rip again.")
             .arg(program, EncoderPackage(program)));
}

// The audio hidden before track 1, when the job rips it, is a track of its own: "Hidden Track",
// no audio track of the disc's count.
void AddHiddenTrack(RipContext& ctx) {
  if (ctx.disc.Track(0)) return;
  for (int row = 0; row < ctx.RowCount(); ++row) {
    if (!ctx.RowChecked(row) || ctx.RowTrackIndex(row) != kHiddenTrackIndex) continue;
    metadata::TrackMetadata hidden;
    hidden.number = 0;
    hidden.audio = false;
    hidden.title = {QString::fromLatin1(kHiddenTrackTitle), metadata::Source::CdText};
    ctx.disc.tracks.append(hidden);
    return;
  }
}

// Whether the format's files get tags in this job (and so gains).
bool TakesTags(RipContext& ctx, const RipFormat& format) {
  if (!format.format || *format.format == OutputFormat::Wav) return false;
  return *format.format == OutputFormat::Wma ? ctx.WmaTagsEnabled() : ctx.TagsEnabled();
}

// The track's AccurateRip result for its tags; empty when the database was not asked.
QString AccurateRipTag(const verify::ArTrackResult& result) {
  return result.status == verify::ArStatus::NotVerified ? QString() : verify::ArStatusText(result);
}

}  // namespace

RipSession::RipSession(RipContext& ctx, SessionOptions options)
    : m_ctx(ctx), m_options(std::move(options)) {}

RipSession::~RipSession() = default;

void RipSession::Stop() {
  std::lock_guard lock(m_mutex);
  m_stop = true;
  if (m_job) m_job->Stop();
}

JobSummary RipSession::Run() {
  Plan plan;
  JobSummary summary;
  // A cancel before the start rips nothing.
  const bool stopped = [&] {
    std::lock_guard lock(m_mutex);
    return m_stop || m_ctx.CancelRequested();
  }();
  if (!stopped && PlanTracks(plan, summary)) RunTracks(plan, summary);
  if (m_options.library)
    m_options.library->JobEnded({plan.setup.tags ? *plan.setup.tags : m_ctx.disc,
                                 m_ctx.TagsEnabled(), m_ctx.WmaTagsEnabled(), m_ctx.proof,
                                 m_ctx.ExtractFolder(), m_ctx.NameTemplate()});
  if (m_ctx.proof) summary.logPath = m_ctx.proof->WriteFiles(&summary.notWritten);
  return summary;
}

// Names the tracks in track order, as their files have always been named; a refused track, or
// every track of a format that cannot be written, fails at once. False when nothing is to read.
bool RipSession::PlanTracks(Plan& plan, JobSummary& summary) {
  RipContext& ctx = m_ctx;
  BeginJob(ctx);
  AddHiddenTrack(ctx);
  plan.format = ctx.Format();
  const auto drive = static_cast<DWORD>(ctx.State().CurrentDrive);
  // What the tags say of the disc, in the files and when the job ends: the pre-emphasis flag too.
  metadata::DiscMetadata tagged = ctx.disc;
  for (int32_t index : PreEmphasisedTracks(drive))
    for (metadata::TrackMetadata& track : tagged.tracks)
      if (track.number == index + 1) track.preEmphasis = true;
  if (m_options.library) m_options.library->JobStarting(tagged);
  ReportMissingParts(ctx, plan.format);
  const QString missing = MissingProgram(plan.format);
  if (!MakeSinkFactory({plan.format, {}, {}}, &plan.unwritable))
    qCWarning(lcRipping) << plan.unwritable;
  else if (!missing.isEmpty())
    plan.unwritable = QStringLiteral("The encoder program \"%1\" was not found (package %2)")
                          .arg(missing, EncoderPackage(missing));
  plan.setup.format = plan.format;
  if (ctx.TagsEnabled()) plan.setup.tags = std::make_shared<metadata::DiscMetadata>(tagged);
  for (int row = 0; row < ctx.RowCount(); ++row) {
    if (!ctx.RowChecked(row)) continue;
    const int32_t index = ctx.RowTrackIndex(row);
    const int number = index + 1;
    std::optional<TrackOutcome> refused;
    if (plan.unwritable.isEmpty())
      refused = PrepareTrack(ctx, index, *plan.format.format);
    else
      refused = TrackOutcome{TrackResult::Failed, plan.unwritable};
    // The error log has a line for each track an encoder program could not convert.
    if (!missing.isEmpty()) AppendErrorLog(BASS_ERROR_FILEOPEN, QString::number(index));
    plan.names[number] = ctx.currentFile.number == number ? ctx.currentFile.name : QString();
    if (refused) {
      if (ctx.proof)
        ctx.proof->TrackFinished(number, plan.names[number], *refused,
                                 ctx.proof->NewTrackSums(number)->Values(), 0);
      ++summary.failed;
      ctx.TrackFinished(number, *refused);
      continue;
    }
    plan.setup.targets[index] = {TrackPath(ctx, index, *plan.format.format),
                                 WmaTrackTags(ctx, number)};
    const DWORD length = BASS_CD_GetTrackLength(drive, EngineTrack(index));
    plan.tracks.push_back({index, length == static_cast<DWORD>(-1) ? 0 : uint64_t(length)});
  }
  return !plan.tracks.empty();
}

void RipSession::RunTracks(Plan& plan, JobSummary& summary) {
  RipContext& ctx = m_ctx;
  QString why;
  const auto drive = static_cast<DWORD>(ctx.State().CurrentDrive);
  SinkFactory sinks = MakeSinkFactory(plan.setup, &why);
  if (m_options.deemphasis && plan.format.format && StoresSound(*plan.format.format)) {
    std::set<int32_t> emphasised = PreEmphasisedTracks(drive);
    if (ctx.proof)
      for (int32_t index : emphasised) ctx.proof->MarkDeemphasised(index + 1);
    if (!emphasised.empty()) sinks = WithDeemphasis(std::move(sinks), std::move(emphasised));
  }
  DoorLock door(drive);
  const DriveHold hold(drive);
  CdTrackSource source(drive, ReadBlockBytes(plan.format), plan.format.format);
  ParallelOptions options{m_options.jobs, m_options.bufferBytes, {}, m_options.reading.get()};
  std::unique_ptr<ReadReport> report;
  std::unique_ptr<CheckedReading> checked;
  if (!options.reading && IsPhysicalDrive(drive)) {
    const ReadModeOptions& mode = m_options.readMode;
    BASS_CD_SetReadMode(drive,
                        mode.mode == ReadMode::Secure ? BASS_CD_READ_SECURE : BASS_CD_READ_BURST);
    if (ctx.proof) report = ReportTo(*ctx.proof);
    checked = std::make_unique<CheckedReading>(mode, report.get());
    options.reading = checked.get();
    if (ctx.proof) ctx.proof->SetReadMode(ReadModeText(mode.mode), ReadModeRetries(mode));
  }
  std::unique_ptr<ProofSums> sums;
  if (ctx.proof) {
    sums = std::make_unique<ProofSums>(*ctx.proof, source);
    for (const ParallelTrack& track : plan.tracks) sums->Add(track.index);
    options.observers.push_back(sums.get());
  }
  // Tracks matched by another pressing are checked whole: the database is asked before the read.
  std::unique_ptr<PressingSums> pressings;
  if (ctx.proof)
    if (const auto* entries = ctx.proof->Entries()) {
      pressings = std::make_unique<PressingSums>(ctx.proof->Toc(), *entries, plan.tracks);
      options.observers.push_back(pressings.get());
    }
  for (const auto& observer : m_options.observers) options.observers.push_back(observer.get());
  if (PcmObserver* loudness =
          m_options.library ? m_options.library->Observer(TakesTags(ctx, plan.format)) : nullptr)
    options.observers.push_back(loudness);
  ParallelJob job(source, sinks, plan.tracks, options);
  {
    std::lock_guard lock(m_mutex);
    m_job = &job;
    if (m_stop) job.Stop();
  }
  job.Run(
      [&](const JobEvent& event) {
        if (event.kind == JobEvent::Started)
          ctx.TrackStarting(event.number);
        else
          Finished(plan, event, summary);
        QString accurateRip;
        if (sums && event.kind == JobEvent::Finished) {
          ProofSums::Mark mark = sums->At(event.number - 1, event.encodedBytes);
          if (pressings && event.outcome.result == TrackResult::Written)
            mark.values.shifted = WholeTrackAtPressings(*pressings, event.number - 1, job);
          const verify::RippedTrack& proven = ctx.proof->TrackFinished(
              event.number, plan.names[event.number], event.outcome, mark.values, mark.suspicious);
          accurateRip = AccurateRipTag(proven.accurateRip);
        }
        if (m_options.library && event.kind == JobEvent::Finished)
          m_options.library->TrackDone(event.number, plan.setup.targets[event.number - 1].path,
                                       event.outcome, accurateRip);
        if (event.kind == JobEvent::Finished) ctx.TrackFinished(event.number, event.outcome);
      },
      [&] {
        if (ctx.CancelRequested() && !job.Stopping()) job.Stop();
        ctx.Progress(job.Progress());
      },
      m_options.tick);
  {
    std::lock_guard lock(m_mutex);
    m_job = nullptr;
  }
  // Playback and later jobs read with error correction again.
  if (checked) BASS_CD_SetReadMode(drive, BASS_CD_READ_SECURE);
  m_speeds = {job.Progress(), job.Budget().Peak(),
              std::min<int>(m_options.jobs, int(plan.tracks.size()))};
}

// The track's sums at other pressings' shifts take the next track's first samples: the reader
// is a few sectors on, or has stopped. The host is still asked whether to stop meanwhile.
std::vector<verify::ShiftedSum> RipSession::WholeTrackAtPressings(PressingSums& pressings,
                                                                  int32_t index, ParallelJob& job) {
  while (!pressings.WaitSettled(index, m_options.tick)) {
    if (m_ctx.CancelRequested() && !job.Stopping()) job.Stop();
    m_ctx.Progress(job.Progress());
  }
  return pressings.Sums(index);
}

// A track counts as ripped when its file is whole: a stop that came after its last block
// leaves it so.
void RipSession::Finished(Plan& plan, const JobEvent& event, JobSummary& summary) {
  const TrackOutcome& outcome = event.outcome;
  if (outcome.result == TrackResult::Written)
    ++summary.ripped;
  else if (outcome.result == TrackResult::Failed)
    ++summary.failed;
  else
    ++summary.stopped;
  m_ctx.currentFile = {event.number, plan.names[event.number]};
  if (outcome.message) m_ctx.Raise(*outcome.message);
}

}  // namespace qm::ripping
