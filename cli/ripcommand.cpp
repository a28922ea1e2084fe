/*
 * Runs one rip from the command line, from merging the options with the saved settings to the exit
 * status. The helpers settle the bitrate, read speed and read offset and print the results, while
 * RunRipCommand puts the steps in order. Format, bitrate and name template are settled before the
 * drive is resolved, and the track list is checked once the disc has been read. The folder lock is
 * taken before the session starts and lives until the command returns. The session then reads and
 * encodes, and the proof gathers what the closing report and the status are drawn from.
 */
#include "ripcommand.h"

#include <QDir>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <span>

#include "cliripcontext.h"
#include "ctdbreport.h"
#include "disc.h"
#include "drivehold.h"
#include "driveoffset.h"
#include "drives.h"
#include "encoderdescription.h"
#include "enginetrack.h"
#include "extraction.h"
#include "filenametemplate.h"
#include "folderlock.h"
#include "jobprogressview.h"
#include "libraryfinish.h"
#include "outputformat.h"
#include "readoffsets.h"
#include "ripctdb.h"
#include "ripproof.h"
#include "ripreportjson.h"
#include "ripsession.h"
#include "sleepinhibitor.h"
#include "storedsettings.h"
#include "trackspec.h"

namespace qm::cli {

namespace {

// The status when the command cannot go ahead as asked, which includes a folder held by another
// rip under --no-wait.
constexpr int kUsage = 2;

// Returns the status as well as printing, so that a caller can report and leave in one statement.
int Usage(const QString& text) {
  std::fprintf(stderr, "quillmere-rip: %s\n", text.toLocal8Bit().constData());
  return kUsage;
}

// "wma, mp3 and ogg": the -f words of the formats that take -b.
QString FormatsWithRates() {
  QStringList words;
  for (const OutputFormatInfo& spec : OutputFormats())
    if (spec.HasRateList() && !spec.listIsLevel) words << QLatin1String(spec.cliName);
  // The last word is taken off before joining, so that it follows "and" instead of a comma. This
  // needs a table with at least one such format, as takeLast must not meet an empty list.
  const QString last = words.takeLast();
  return words.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// "ipod is always 128 kbit/s": the formats with a fixed rate.
QString FixedRates() {
  QStringList parts;
  for (const OutputFormatInfo& spec : OutputFormats())
    if (spec.fixedKbps)
      parts << QStringLiteral("%1 is always %2 kbit/s")
                   .arg(QLatin1String(spec.cliName))
                   .arg(spec.fixedKbps);
  return parts.join(QStringLiteral(", "));
}

// The saved bitrate of the format, in its list's units; empty when the list offers none.
std::optional<int32_t> SavedBitrate(const OutputFormatInfo& spec,
                                    const settings::StoredRates& saved, bool cbr,
                                    const std::vector<int32_t>& encoderRates) {
  // The settings keep one position for constant and one for variable rates. A format without that
  // choice uses the constant one, whatever `cbr` says.
  const int position = cbr || !spec.HasRateChoice() ? saved.cbrIndex : saved.vbrIndex;
  if (spec.ratesFromEncoder) {
    if (encoderRates.empty()) return std::nullopt;
    // A position outside the encoder's list gives its first rate: position 7 in a list of 5 gives
    // entry 0. The formats with a fixed list fall back to their default position instead.
    return encoderRates[position >= 0 && position < int(encoderRates.size()) ? position : 0];
  }
  // A saved position pointing nowhere gives the list's default.
  const std::span<const int> rates = spec.Rates(cbr);
  // Tested before the fallback below, which would otherwise index into an empty list.
  if (rates.empty()) return std::nullopt;
  return position >= 0 && position < int(rates.size()) ? rates[position]
                                                       : rates[spec.DefaultPosition(cbr)];
}

// Applies -b to the chosen format; false when the rate is not one the format offers.
bool ApplyKbps(ripping::RipFormat& f, int kbps, const std::vector<int32_t>& encoderRates,
               QString* why) {
  // The format must hold a value here; RunRipCommand returns on an unknown one before it calls
  // this.
  const OutputFormatInfo& spec = FormatInfo(*f.format);
  const QString name = QLatin1String(spec.name);
  if (!spec.HasRateList() || spec.listIsLevel) {
    *why = QStringLiteral("-b applies to %1 only (%2)").arg(FormatsWithRates(), FixedRates());
    if (spec.listIsLevel) *why += QStringLiteral("; %1 takes --flac-level").arg(name);
    return false;
  }
  if (spec.ratesFromEncoder) {
    // -b counts in kbit/s and the encoder's list in bit/s, so 128 is compared as 128000. Both
    // sides go through WmaRateText, so a rate matches when it reads the same to the user, and the
    // encoder's own exact number is what gets stored.
    for (int32_t rate : encoderRates) {
      if (ripping::WmaRateText(rate) == ripping::WmaRateText(kbps * 1000)) {
        f.bitrate = rate;
        return true;
      }
    }
    *why = encoderRates.empty()
               ? QStringLiteral("the %1 encoder is not available on this system").arg(name)
               : QStringLiteral("the %1 encoder offers no %2 kbit/s").arg(name).arg(kbps);
    return false;
  }
  // The list depends on `f.cbr`, so constant or variable must be settled before this call.
  const std::span<const int> list = spec.Rates(f.cbr);
  // The rate and the message are both set before the check. The caller reads the message only on
  // false, and then gives up the whole format. The limits are searched for, so the list needs no
  // particular order.
  f.bitrate = kbps;
  *why = QStringLiteral("%1 bitrates are %2 to %3 kbit/s as the format panel lists them")
             .arg(name)
             .arg(*std::min_element(list.begin(), list.end()))
             .arg(*std::max_element(list.begin(), list.end()));
  return std::find(list.begin(), list.end(), kbps) != list.end();
}

// Asks the drive for --speed; a drive that takes none is read at its own speed, with a warning.
void ApplyReadSpeed(DWORD drive, const RipOptions& options) {
  // Without --speed the drive is not touched. A refusal does not stop the rip, since it changes
  // how long the read takes and not which samples are asked for.
  if (!options.speed) return;
  if (!BASS_CD_SetSpeed(drive, DWORD(*options.speed)))
    std::fprintf(stderr, "warning: the drive takes no read speed; it reads at its own\n");
}

// Sets the drive's read offset for this run: --offset, else the saved offset of a physical
// drive's model, else the AccurateRip drive list's, else 0 with a warning; disc images read at 0
// unless told. The rip log's lines about it go to `logLines`.
bool ApplyReadOffset(DWORD drive, const RipOptions& options, QStringList* logLines, QString* why) {
  const QString model = QString::fromUtf8(BASS_CD_GetDriveDescription(drive));
  const bool physical = ripping::IsPhysicalDrive(drive);
  int offset = options.offset.value_or(0);
  // With --offset given, neither the saved nor the listed offset is consulted and no log lines are
  // added.
  if (physical && !options.offset) {
    const ripping::DriveOffsetSetting choice =
        ripping::ChooseDriveOffset(drive, options.lookup.enabled);
    offset = choice.offset;
    *logLines << choice.logLines;
    if (!choice.warning.isEmpty())
      std::fprintf(stderr, "warning: %s\n", choice.warning.toLocal8Bit().constData());
  }
  // A refused offset ends the command, unlike a refused speed: the offset shifts where the samples
  // are taken from, and with it the checksums of the tracks.
  if (!BASS_CD_SetOffset(drive, offset)) {
    *why =
        QStringLiteral("the read offset must lie within -%1 to %1 samples").arg(BASS_CD_OFFSET_MAX);
    return false;
  }
  // Saved only once the drive has accepted it, so a value out of range is not stored. When saving
  // fails, the offset still holds for this run.
  if (options.saveOffset && options.offset) {
    QString error;
    if (!physical)
      std::fprintf(stderr, "warning: a disc image has no drive model; the offset is not saved\n");
    else if (!settings::SaveDriveReadOffset(model, offset, &error))
      std::fprintf(stderr, "warning: %s\n", error.toLocal8Bit().constData());
  }
  return true;
}

void PrintSpeeds(const ripping::SessionSpeeds& speeds) {
  const ripping::JobProgress& p = speeds.progress;
  // The two multiples rest on different times: reading is set against `readSeconds`, encoding
  // against `seconds`. The divisor turns bytes into units of 1024 * 1024, so a peak of 67108864
  // bytes prints as 64.0 MB.
  std::fprintf(stderr,
               "Read at %.1fx real time, encoded at %.1fx with %d encoders; at most %.1f MB of "
               "PCM waited\n",
               RealTimeMultiple(p.readBytes, p.readSeconds),
               RealTimeMultiple(p.encodedBytes, p.seconds), speeds.workers,
               speeds.peakBytes / 1048576.0);
}

// The readable lines go to standard error, which leaves standard output to the JSON report, so
// that another program can parse it.
void PrintProof(const ripping::RipProof& proof, const ripping::JobSummary& summary,
                const ripping::CtdbRipCheck& ctdbCheck, bool json) {
  const ctdb::CtdbVerdict& ctdbVerdict = ctdbCheck.Verdict();
  const QString& logPath = summary.logPath;
  std::fprintf(stderr, "%s\n", proof.Summary().toUtf8().constData());
  std::fprintf(stderr, "%s\n", ctdbVerdict.Text().toUtf8().constData());
  if (!logPath.isEmpty()) std::fprintf(stderr, "Rip log: %s\n", logPath.toUtf8().constData());
  // FinishCtdbCheck has added its own lines to this list by now, those of a successful repair
  // among them, so an entry is not necessarily a failure.
  for (const QString& problem : summary.notWritten)
    std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
  std::fflush(stderr);
  if (json) {
    QJsonObject report = RipReportJson(proof.Report(), logPath);
    QJsonObject ctdbJson = ctdb::VerdictJson(ctdbVerdict);
    // The key is there only when there is a repair result to tell of, so a missing "repaired"
    // means something other than false.
    if (ctdbCheck.RepairDone()) ctdbJson.insert("repaired", ctdbCheck.RepairDone()->repaired);
    report.insert("ctdb", ctdbJson);
    std::printf("%s", QJsonDocument(report).toJson(QJsonDocument::Indented).constData());
  }
  std::fflush(stdout);
}

// Names the tracks written with positions nothing vouched for; true when there are any.
bool ReportSuspicious(const verify::RipReport& report) {
  QStringList numbers;
  for (const verify::RippedTrack& t : report.tracks)
    if (verify::Suspicious(t)) numbers << QString::number(t.number);
  // False leaves the exit status to the other checks; true makes it 1 even when each track was
  // written.
  if (numbers.isEmpty()) return false;
  std::fprintf(stderr,
               "quillmere-rip: suspicious %s %s: written, but may not be what the disc "
               "holds\n",
               numbers.size() == 1 ? "track" : "tracks",
               numbers.join(QStringLiteral(", ")).toUtf8().constData());
  return true;
}

}  // namespace

// The steps go from cheap to lasting: a mistyped option ends the command before the drive is
// touched, and a wrong track number before a folder is made or a lock taken.
int RunRipCommand(const RipOptions& options) {
  const settings::StoredSettings saved = settings::ReadStoredSettings();
  ripping::RipFormat format;
  format.format =
      options.format.isEmpty() ? FormatAt(saved.fileFormat) : FormatNamed(options.format);
  if (!format.format) return Usage(QStringLiteral("unknown format %1").arg(options.format));
  const OutputFormatInfo& spec = FormatInfo(*format.format);
  const settings::StoredRates& savedRates = saved.Rates(spec.format);
  // Settled first, because SavedBitrate and ApplyKbps both choose their list by it.
  format.cbr = options.vbr ? !*options.vbr : savedRates.cbr;
  std::vector<int32_t> encoderRates;
  // A failed query leaves an empty list, never a partly filled one. SavedBitrate then gives no
  // rate, and -b is refused with the reason that the encoder is not available.
  if (spec.ratesFromEncoder && !ripping::WmaEncoderRates(&encoderRates)) encoderRates.clear();
  format.bitrate = SavedBitrate(spec, savedRates, format.cbr, encoderRates);
  QString why;
  if (options.kbps && !ApplyKbps(format, *options.kbps, encoderRates, &why)) return Usage(why);
  if (options.flacLevel) {
    if (spec.format != OutputFormat::Flac)
      return Usage(QStringLiteral("--flac-level applies to flac only"));
    // For FLAC the bitrate field carries the compression level, so --flac-level 8 stores 8 here.
    format.bitrate = *options.flacLevel;
  }
  const QString fileNames = options.fileNames.isEmpty() ? saved.fileNames : options.fileNames;
  // The saved template goes through the same check as one given on the command line.
  if (!metadata::CheckNameTemplate(fileNames, &why)) return Usage(why);

  QString error;
  const std::optional<DWORD> drive = ResolveDrive(options.drive, &error);
  if (!drive) return Usage(error);
  DiscInfo disc;
  if (!ReadDisc(*drive, &disc, &error)) {
    std::fprintf(stderr, "quillmere-rip: %s\n", error.toLocal8Bit().constData());
    return DiscFailureStatus(*drive);
  }
  if (disc.tracks.empty()) {
    std::fprintf(stderr, "quillmere-rip: the disc has no audio track\n");
    return 1;
  }
  bool all = false;
  const auto numbers = ParseTrackSpec(options.tracks, &all);
  if (!numbers)
    return Usage(QStringLiteral("%1 is not a track list like 1,3-5 or all").arg(options.tracks));
  std::vector<int32_t> indexes;
  // The audio hidden before track 1 is track 0: -t 0 rips it alone, all rips it too.
  if (disc.hiddenSectors > 0 && (all || numbers->count(0)))
    indexes.push_back(ripping::kHiddenTrackIndex);
  // The indexes follow the disc's order and not the order typed, and a number given twice is taken
  // once. Indexes count from 0 and track numbers from 1, so -t 3 picks index 2.
  for (const DiscTrack& t : disc.tracks) {
    if (all || numbers->count(t.index + 1)) indexes.push_back(t.index);
  }
  // A number the disc lacks ends the command instead of being skipped: on a disc with ten tracks,
  // -t 3,11 rips nothing.
  for (int n : *numbers) {
    if (n == 0 && disc.hiddenSectors == 0)
      return Usage(QStringLiteral("the disc has no hidden audio before track 1 (track 0)"));
    if (n != 0 && std::none_of(disc.tracks.begin(), disc.tracks.end(),
                               [n](const DiscTrack& t) { return t.index + 1 == n; }))
      return Usage(QStringLiteral("the disc has no audio track %1").arg(n));
  }

  DiscLookup found;
  // The lookup gets `disc` to change; its metadata is handed to the context further down, so the
  // lookup has to come first.
  if (!LookUpDisc(*drive, options.lookup, &disc, &found, &error)) return Usage(error);

  const QString folder = options.folder.isEmpty() ? saved.extractPath : options.folder;
  if (!QDir().mkpath(folder))
    std::fprintf(stderr, "warning: cannot create the folder %s\n",
                 folder.toLocal8Bit().constData());

  // Kept aside because the proof does not exist yet; the lines become its notes once it is built.
  QStringList offsetLines;
  if (!ApplyReadOffset(*drive, options, &offsetLines, &why)) return Usage(why);

  // Installed before the wait for the folder, so that an interrupt ends the waiting as well as the
  // rip.
  CliRipContext::InstallInterruptHandler();
  ripping::FolderLock lock;
  // While another rip holds the folder, the callback says whether to go on waiting: false gives
  // up. The message is printed on the first call only, however long the wait.
  switch (lock.Take(
      folder,
      [&](bool first) {
        if (options.noWait) return false;
        if (first)
          std::fprintf(stderr, "quillmere-rip: another rip is writing into %s; waiting for it\n",
                       folder.toLocal8Bit().constData());
        return !CliRipContext::Interrupted();
      },
      &error)) {
    case ripping::FolderLock::Result::Taken: break;
    case ripping::FolderLock::Result::GaveUp:
      // The callback returns false for an interrupt as well as for --no-wait, so the interrupt is
      // asked about first. The status is 128 plus the signal's number: SIGINT, which is 2, gives
      // 130.
      if (CliRipContext::Interrupted()) return 128 + CliRipContext::InterruptSignal();
      return Usage(QStringLiteral("another rip is writing into %1").arg(folder));
    case ripping::FolderLock::Result::Failed:
      // Without a lock the rip still goes ahead, only unguarded against another one writing there.
      std::fprintf(stderr, "warning: the folder cannot be locked against other rips (%s)\n",
                   error.toLocal8Bit().constData());
      break;
  }

  MainState state;
  state.CurrentDrive = int32_t(*drive);
  ripping::SetWmaTagNames(state);
  CliRipContext context(state, folder, format, !options.noTags, saved.wmaTags, indexes);
  // The context keeps a pointer, so the lock is declared before it and outlives it.
  context.folderLock = &lock;
  context.SetNameTemplate(fileNames);
  context.SetLookedUp(disc.metadata);
  const ripping::DriveHold hold(*drive);
  ApplyReadSpeed(*drive, options);
  ripping::RipProof proof(*drive, folder, options.lookup.enabled);
  for (const QString& line : std::as_const(offsetLines)) proof.AddNote(line);
  proof.SetEncoder(ripping::DescribeEncoder(format));
  if (const DWORD speed = BASS_CD_GetSpeed(*drive))
    proof.SetReadSpeed(QStringLiteral("%1x").arg(speed));
  context.proof = &proof;
  const desktop::SleepInhibitor awake = desktop::InhibitSleepForRip(options.noInhibit);
  // Shared with the session as an observer, and kept here too because its verdict is still needed
  // after the run.
  const auto ctdbCheck = StartCtdbCheck(*drive, options, proof, folder);
  ripping::SessionOptions sessionOptions;
  sessionOptions.jobs = options.jobs;
  // The cast comes before the shift so that the shift is done in size_t. The default of 64 gives
  // 67108864 bytes.
  sessionOptions.bufferBytes = size_t(options.bufferMb) << 20;
  sessionOptions.observers = {ctdbCheck};
  sessionOptions.readMode = options.reading;
  sessionOptions.deemphasis = !options.noDeemphasis;
  // Gains need both the saved setting and no --no-replaygain, so the option can turn them off but
  // not on. The cover has no saved setting here and follows its option alone.
  sessionOptions.library = std::make_shared<ripping::LibraryFinish>(
      ripping::LibraryOptions{!options.noReplayGain && saved.replayGain, !options.noCover,
                              options.lookup.enabled, coverart::CoverOptionsFromEnvironment()});
  ripping::RipSession session(context, std::move(sessionOptions));
  ripping::JobSummary summary = session.Run();
  // Taken before FinishCtdbCheck appends to the same list. Afterwards a list that is not empty
  // would no longer mean that something was left unwritten, and a successful repair would turn the
  // status into 1.
  const bool allWritten = summary.notWritten.isEmpty();
  const bool ctdbDone = FinishCtdbCheck(*ctdbCheck, options, folder, &summary.notWritten);
  if (options.jobs > 1 && session.Speeds().workers > 0) PrintSpeeds(session.Speeds());
  // With --json this line moves to standard error, so that standard output holds nothing but the
  // report.
  std::fprintf(options.json ? stderr : stdout, "%s\n",
               ripping::CompletionText(summary.ripped, folder).toLocal8Bit().constData());
  PrintProof(proof, summary, *ctdbCheck, options.json);
  // Asked only after the report is printed, so an interrupted rip still tells what it finished.
  if (CliRipContext::Interrupted()) return 128 + CliRipContext::InterruptSignal();
  const bool suspicious = ReportSuspicious(proof.Report());
  // Zero needs all four conditions. With 12 tracks chosen and 11 ripped the status is 1, even if
  // nothing else went wrong.
  return summary.ripped == int(indexes.size()) && allWritten && ctdbDone && !suspicious ? 0 : 1;
}

}  // namespace qm::cli
