/*
 * Runs a rip job over the checked rows: each row's track is named, refused if its file belongs to
 * the disc image, and otherwise handed to the extraction routine its format calls for. BeginJob
 * has to come first, since it resets the metadata, the namer and ctx.currentFile, which the later
 * steps share. NameTrackFile fills ctx.currentFile, and TrackPath then resolves to that name for
 * the same track. Each track ends in a TrackOutcome, which the loop gives to the proof if there is
 * one, counts in the summary and reports to the context.
 */
#include "trackloop.h"

#include <QDir>
#include <QFileInfo>

#include "dialogservice.h"
#include "discmetadatareader.h"
#include "extraction.h"
#include "folderlock.h"
#include "rippinglog.h"
#include "ripproof.h"
#include "sourceguard.h"

namespace qm::ripping {

namespace {

TrackOutcome NoWmaRates(RipContext& ctx) {
  const QString text = QStringLiteral(
      "No WMA bitrate is available, because no WMA encoder was found at start-up.\r\n"
      "No WMA file can be written; please choose another output format.");
  // Each such track fails, but the message box appears only for the first one in a job; BeginJob
  // clears the set.
  if (!ctx.reportedOnce.contains(QStringLiteral("wma"))) {
    ctx.reportedOnce.insert(QStringLiteral("wma"));
    Dialogs().MessageBox(nullptr, text, kAppTitle, DlgIcon::Exclamation, DlgButtons::Ok);
  }
  return {TrackResult::Failed, QStringLiteral("no WMA bitrate is available")};
}

// The file a track would be written to is one the disc image is read from.
TrackOutcome ImageSourceFailure(RipContext& ctx, const QString& source) {
  const QString text = QStringLiteral(
                           "%1 is a file of the disc image being ripped; it is not overwritten.\r\n"
                           "Please choose another extraction folder.")
                           .arg(QDir::toNativeSeparators(source));
  // The source path is the key, so each image file gets its own box, once per job.
  if (!ctx.reportedOnce.contains(source)) {
    ctx.reportedOnce.insert(source);
    Dialogs().MessageBox(nullptr, text, kAppTitle, DlgIcon::Exclamation, DlgButtons::Ok);
  }
  qCWarning(lcRipping) << "refused to write onto the image's file" << source;
  return {TrackResult::Failed,
          source + QStringLiteral(" is a file of the disc image being ripped")};
}

TrackOutcome NoFormat(const QString& why) {
  qCWarning(lcRipping) << why;
  return {TrackResult::Failed, why};
}

TrackOutcome EncodeTrack(RipContext& ctx, int32_t trackIndex, const RipFormat& choice) {
  // Dereferenced unchecked: DispatchTrack has already turned away a choice without a format.
  const OutputFormat format = *choice.format;
  switch (format) {
    case OutputFormat::Wav: return ExtractAudioTrackToWav(ctx, trackIndex);
    case OutputFormat::Wma:
      if (!choice.bitrate) return NoWmaRates(ctx);
      return ExtractAudioTrackToWMA(ctx, trackIndex, *choice.bitrate);
    case OutputFormat::Flac:
    case OutputFormat::Opus:
      if (!choice.bitrate)
        return NoFormat(QStringLiteral("no setting is selected for %1")
                            .arg(QLatin1String(FormatInfo(format).name)));
      return ExtractAudioTrackWithLibrary(ctx, trackIndex, format, *choice.bitrate);
    // Formats without a case of their own go on to Converter, which needs an encoder code as well
    // as a bitrate.
    default: break;
  }
  const OutputFormatInfo& spec = FormatInfo(format);
  const std::optional<EncoderCode> code = EncoderFor(format, choice.cbr);
  // A format without a list (the iPod's) has its one bitrate whatever its panel says.
  const std::optional<int32_t> kbps = spec.fixedKbps ? spec.fixedKbps : choice.bitrate;
  if (!code || !kbps)
    return NoFormat(
        QStringLiteral("no encoder or bitrate is selected for %1").arg(QLatin1String(spec.name)));
  return Converter(ctx, trackIndex, *code, *kbps, TrackPath(ctx, trackIndex, format));
}

}  // namespace

void NameTrackFile(RipContext& ctx, int32_t track, OutputFormat format) {
  const int number = track + 1;
  ctx.currentFile.number = number;
  ctx.currentFile.name =
      ctx.namer.NameFor(ctx.disc, number, QLatin1String(FormatInfo(format).extension));
  if (!ctx.currentFile.name.contains(QLatin1Char('/'))) return;
  // TrackPath picks up the name just stored because currentFile.number matches, so both fields
  // must be set before this call.
  const QFileInfo file(TrackPath(ctx, track, format));
  const QString folder = file.path();
  // A failure here is only logged; the track goes on.
  if (!QDir().mkpath(folder)) qCWarning(lcRipping) << "cannot create the folder" << folder;
  // The extraction folder itself was cleaned when its lock was taken.
  if (ctx.folderLock) ctx.folderLock->RemoveStaleParts(folder, file.fileName());
}

std::optional<TrackOutcome> PrepareTrack(RipContext& ctx, int32_t trackIndex, OutputFormat format) {
  // Naming comes first, because the path checked below is built from ctx.currentFile.
  NameTrackFile(ctx, trackIndex, format);
  const QString path = TrackPath(ctx, trackIndex, format);
  // A file that does not exist yet yields an empty text, so a new file passes.
  const QString source = ImageSourceAt(static_cast<DWORD>(ctx.State().CurrentDrive), path);
  if (!source.isEmpty()) return ImageSourceFailure(ctx, source);
  return std::nullopt;
}

void BeginJob(RipContext& ctx) {
  ctx.reportedOnce.clear();
  ctx.disc = ctx.DiscInfo();
  ctx.namer = metadata::FileNamer(ctx.NameTemplate());
  ctx.currentFile = {};
}

metadata::DiscMetadata RipContext::DiscInfo() {
  return cd::ReadDiscMetadata(static_cast<DWORD>(State().CurrentDrive));
}

QString TrackPath(RipContext& ctx, int32_t track, OutputFormat format) {
  // A name held for another track is not used; the plain TrackFileName stands in for it.
  const QString name =
      ctx.currentFile.number == track + 1 ? ctx.currentFile.name : TrackFileName(format, track + 1);
  return ctx.ExtractFolder() + QLatin1Char('/') + name;
}

int BitrateValue(const QString& entryText) {
  int value = 0;
  for (const QChar c : entryText) {
    if (!c.isDigit()) break;
    // "128 Kbps" builds up as 1, 12, 128, and the space then ends the loop.
    value = value * 10 + c.digitValue();
  }
  return value;
}

TrackOutcome DispatchTrack(RipContext& ctx, int32_t trackIndex) {
  const RipFormat choice = ctx.Format();
  if (!choice.format) return NoFormat(QStringLiteral("no output format is selected"));
  const OutputFormat format = *choice.format;
  if (const std::optional<TrackOutcome> refused = PrepareTrack(ctx, trackIndex, format))
    return *refused;
  return EncodeTrack(ctx, trackIndex, choice);
}

JobSummary RunTrackLoop(RipContext& ctx) {
  BeginJob(ctx);
  for (int i = 0; i < 5; ++i) ctx.ProcessEvents();  // five passes, as the job always began
  JobSummary summary;
  const int rows = ctx.RowCount();
  for (int row = 0; row < rows; ++row) {
    // Looked at between tracks, so rows not yet reached are left out of the summary's counts.
    if (ctx.CancelRequested()) break;
    if (!ctx.RowChecked(row)) continue;
    const int32_t index = ctx.RowTrackIndex(row);
    ctx.TrackStarting(index + 1);
    if (ctx.proof) ctx.proof->TrackStarting(index + 1);
    const TrackOutcome outcome = DispatchTrack(ctx, index);
    if (ctx.proof) {
      // A track turned away before it was named, as when no format is selected, leaves another
      // number in currentFile; the proof then gets an empty name instead of an earlier track's.
      const QString file = ctx.currentFile.number == index + 1 ? ctx.currentFile.name : QString();
      ctx.proof->TrackFinished(index + 1, file, outcome);
    }
    // A track written while a cancel is confirmed counts as stopped, but a failed one counts as
    // failed even then.
    if (outcome.result == TrackResult::Written && !ctx.CancelRequested())
      ++summary.ripped;
    else if (outcome.result == TrackResult::Failed)
      ++summary.failed;
    else
      ++summary.stopped;
    ctx.TrackFinished(index + 1, outcome);
  }
  // Reached after a cancel too, since the break leaves only the loop.
  if (ctx.proof) summary.logPath = ctx.proof->WriteFiles(&summary.notWritten);
  return summary;
}

QString CompletionText(int ripped, const QString& folder) {
  return QString::number(ripped) + QStringLiteral(" Tracks have been Ripped to ") + folder;
}

}  // namespace qm::ripping
