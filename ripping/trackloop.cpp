/*
 * Works out where each track's file goes and sets up the state a job starts with. BeginJob comes
 * first, since naming needs the disc and namer it stores in the context. PrepareTrack then runs
 * for a track: NameTrackFile leaves the name in ctx.currentFile, and TrackPath reads it back from
 * there. An empty result lets the track go on; an outcome means it has failed.
 */
#include "trackloop.h"

#include <QDir>
#include <QFileInfo>

#include "discmetadatareader.h"
#include "extraction.h"
#include "folderlock.h"
#include "rippinglog.h"
#include "sourceguard.h"

namespace qm::ripping {

namespace {

// The file a track would be written to is one the disc image is read from.
TrackOutcome ImageSourceFailure(RipContext& ctx, const QString& source) {
  const QString text = QStringLiteral(
                           "%1 is a file of the disc image being ripped; it is not overwritten.\r\n"
                           "Please choose another extraction folder.")
                           .arg(QDir::toNativeSeparators(source));
  // Several tracks can hit the same source file; the box comes up once per job, while each track
  // still fails and is logged.
  if (!ctx.reportedOnce.contains(source)) {
    ctx.reportedOnce.insert(source);
    ctx.Raise(TrackMessage::InBox(text, DlgIcon::Exclamation));
  }
  qCWarning(lcRipping) << "refused to write onto the image's file" << source;
  return {TrackResult::Failed,
          source + QStringLiteral(" is a file of the disc image being ripped")};
}

}  // namespace

void NameTrackFile(RipContext& ctx, int32_t track, OutputFormat format) {
  const int number = track + 1;
  ctx.currentFile.number = number;
  ctx.currentFile.name =
      ctx.namer.NameFor(ctx.disc, number, QLatin1String(FormatInfo(format).extension));
  if (!ctx.currentFile.name.contains(QLatin1Char('/'))) return;
  // TrackPath finds the template's name only because currentFile was filled above; before that it
  // would give the fallback name.
  const QFileInfo file(TrackPath(ctx, track, format));
  const QString folder = file.path();
  if (!QDir().mkpath(folder)) qCWarning(lcRipping) << "cannot create the folder" << folder;
  // The extraction folder itself was cleaned when its lock was taken.
  if (ctx.folderLock) ctx.folderLock->RemoveStaleParts(folder, file.fileName());
}

std::optional<TrackOutcome> PrepareTrack(RipContext& ctx, int32_t trackIndex, OutputFormat format) {
  NameTrackFile(ctx, trackIndex, format);
  const QString path = TrackPath(ctx, trackIndex, format);
  const QString source = ImageSourceAt(static_cast<DWORD>(ctx.State().CurrentDrive), path);
  if (!source.isEmpty()) return ImageSourceFailure(ctx, source);
  return std::nullopt;
}

void BeginJob(RipContext& ctx) {
  ctx.reportedOnce.clear();
  ctx.disc = ctx.DiscInfo();
  ctx.namer = metadata::FileNamer(ctx.NameTemplate());
  // Number 0 matches no track, so TrackPath cannot pick up a name left from the previous job.
  ctx.currentFile = {};
}

metadata::DiscMetadata RipContext::DiscInfo() {
  return cd::ReadDiscMetadata(static_cast<DWORD>(State().CurrentDrive));
}

QString TrackPath(RipContext& ctx, int32_t track, OutputFormat format) {
  // Index 4 matches currentFile.number 5; for another track's index the plain TrackFileName is
  // used.
  const QString name =
      ctx.currentFile.number == track + 1 ? ctx.currentFile.name : TrackFileName(format, track + 1);
  return ctx.ExtractFolder() + QLatin1Char('/') + name;
}

int BitrateValue(const QString& entryText) {
  int value = 0;
  for (const QChar c : entryText) {
    if (!c.isDigit()) break;
    // "320 Kbps" goes 3, 32, 320, then the space ends the loop.
    value = value * 10 + c.digitValue();
  }
  return value;
}

QString CompletionText(int ripped, const QString& folder) {
  return QString::number(ripped) + QStringLiteral(" Tracks have been Ripped to ") + folder;
}

}  // namespace qm::ripping
