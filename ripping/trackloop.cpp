#include "trackloop.h"

#include <QDir>

#include "dialogservice.h"
#include "extraction.h"
#include "ripping_log.h"
#include "sourceguard.h"

namespace qm::ripping {

namespace {

TrackOutcome NoWmaRates(RipContext& ctx) {
  const QString text = QStringLiteral(
      "No WMA bitrate is available, because no WMA encoder was found at start-up.\r\n"
      "No WMA file can be written; please choose another output format.");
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
  if (!ctx.reportedOnce.contains(source)) {
    ctx.reportedOnce.insert(source);
    Dialogs().MessageBox(nullptr, text, kAppTitle, DlgIcon::Exclamation, DlgButtons::Ok);
  }
  qCWarning(lcRipping) << "refused to write onto the image's file" << source;
  return {TrackResult::Failed,
          source + QStringLiteral(" is a file of the disc image being ripped")};
}

TrackOutcome RunConverter(RipContext& ctx, int32_t index, const char* code, int kbps,
                          const QString& outfile) {
  return Converter(ctx, QString::number(index), QString::fromLatin1(code), QString::number(kbps),
                   outfile, true);
}

}  // namespace

int BitrateValue(const QString& entryText) {
  int value = 0;
  for (const QChar c : entryText) {
    if (!c.isDigit()) break;
    value = value * 10 + c.digitValue();
  }
  return value;
}

QString TrackFileName(int mode, int number) {
  static const char* const kExtensions[] = {".mp3", ".WAV", ".WMA", ".mp3", ".ogg"};
  const char* extension = mode >= 0 && mode < 5 ? kExtensions[mode] : "";
  return QStringLiteral("TRACK") + QString::number(number) + QLatin1String(extension);
}

TrackOutcome DispatchTrack(RipContext& ctx, int32_t trackIndex) {
  const RipFormat format = ctx.Format();
  const QString base =
      ctx.ExtractFolder() + QStringLiteral("/TRACK") + QString::number(trackIndex + 1);
  const QString source = ImageSourceAt(
      static_cast<DWORD>(ctx.State().CurrentDrive),
      ctx.ExtractFolder() + QLatin1Char('/') + TrackFileName(format.mode, trackIndex + 1));
  if (!source.isEmpty()) return ImageSourceFailure(ctx, source);
  switch (format.mode) {
    case 0:  // iPod Default: MP3 at 128 kbit/s whatever the MP3 panel says
      return RunConverter(ctx, trackIndex, "MP3C", 128, base + ".mp3");
    case 1: return ExtractAudioTrackToWav(ctx, trackIndex);
    case 2:
      if (!format.wmaBitrate) return NoWmaRates(ctx);
      return ExtractAudioTrackToWMA(ctx, trackIndex, *format.wmaBitrate);
    case 3:
      return format.mp3Cbr
                 ? RunConverter(ctx, trackIndex, "MP3C", format.mp3CBitrate, base + ".mp3")
                 : RunConverter(ctx, trackIndex, "MP3V", format.mp3VBitrate, base + ".mp3");
    case 4:
      return format.oggCbr
                 ? RunConverter(ctx, trackIndex, "OGGC", format.oggCBitrate, base + ".ogg")
                 : RunConverter(ctx, trackIndex, "OGGV", format.oggVBitrate, base + ".ogg");
    default:
      qCWarning(lcRipping) << "no output format selected:" << format.mode;
      return {TrackResult::Failed, QStringLiteral("no output format is selected")};
  }
}

JobSummary RunTrackLoop(RipContext& ctx) {
  ctx.reportedOnce.clear();
  for (int i = 0; i < 5; ++i) ctx.ProcessEvents();
  JobSummary summary;
  const int rows = ctx.RowCount();
  for (int row = 0; row < rows; ++row) {
    if (ctx.CancelRequested()) break;
    if (!ctx.RowChecked(row)) continue;
    const int32_t index = ctx.RowTrackIndex(row);
    ctx.TrackStarting(index + 1);
    const TrackOutcome outcome = DispatchTrack(ctx, index);
    if (outcome.result == TrackResult::Written && !ctx.CancelRequested())
      ++summary.ripped;
    else if (outcome.result == TrackResult::Failed)
      ++summary.failed;
    else
      ++summary.stopped;
    ctx.TrackFinished(index + 1, outcome);
  }
  return summary;
}

QString CompletionText(int ripped, const QString& folder) {
  return QString::number(ripped) + QStringLiteral(" Tracks have been Ripped to ") + folder;
}

}  // namespace qm::ripping
