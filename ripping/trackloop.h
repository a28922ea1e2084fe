// The parts of a ripping job around its tracks: the bitrate lists' values, the naming of the files,
// the summary and the completion message.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "ripcontext.h"

namespace qm::ripping {

// The number at the start of a bitrate entry: "320 Kbps" gives 320; 0 when there is none.
int BitrateValue(const QString& entryText);

// Starts a job: forgets the problems reported, reads the disc's metadata and starts the naming of
// its files.
void BeginJob(RipContext& ctx);

// Names track `trackIndex`'s file from the job's template into ctx.currentFile (the namer keeps
// two tracks from one name, so once per track, in track order) and creates its sub-folders.
void NameTrackFile(RipContext& ctx, int32_t trackIndex, OutputFormat format);

// Names the track's file, and refuses it (reported) when it is a file of the disc image read.
std::optional<TrackOutcome> PrepareTrack(RipContext& ctx, int32_t trackIndex, OutputFormat format);

struct JobSummary {
  int ripped = 0;  // written completely (a track a cancel cut short is stopped)
  int failed = 0;
  int stopped = 0;
  QString logPath;  // the rip log written beside the files; empty when none was written
  // The rip log and cue sheet that could not be written: "rip log not written: <why>".
  QStringList notWritten;
};

// The completion message: "<count> Tracks have been Ripped to <folder>".
QString CompletionText(int ripped, const QString& folder);

}  // namespace qm::ripping
