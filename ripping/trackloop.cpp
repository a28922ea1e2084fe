#include "trackloop.h"

#include "dialogservice.h"
#include "extraction.h"
#include "ripping_log.h"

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

TrackOutcome DispatchTrack(RipContext& ctx, int32_t trackIndex) {
  const RipFormat format = ctx.Format();
  const QString base =
      ctx.ExtractFolder() + QStringLiteral("/TRACK") + QString::number(trackIndex + 1);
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
