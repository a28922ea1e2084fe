// What a ripping session needs from its host: the window (its panels, read when the job starts)
// or the command-line ripper. The session calls every hook on the thread that runs it.
#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

#include "discmetadata.h"
#include "filenametemplate.h"
#include "mainstate.h"
#include "outputformat.h"
#include "trackmessage.h"

namespace qm::ripping {

class FolderLock;
class RipProof;
struct JobProgress;

enum class TrackResult {
  Written,  // the file is complete
  Failed,   // the file is missing or damaged; reason says why
  Stopped,  // a stop request cut the track short; the file is valid but shorter, or none is kept
};

struct TrackOutcome {
  TrackResult result = TrackResult::Failed;
  // For failures: what went wrong, in words a user understands. For a stopped track: empty when
  // its file holds the part ripped so far, else why no file was kept.
  QString reason;
  // For failures: the box the track's format shows for this failure, raised by the job's host.
  std::optional<TrackMessage> message = std::nullopt;
};

// The format choice of one track, read anew for each track as the format panel gives it.
struct RipFormat {
  std::optional<OutputFormat> format;  // empty when no format is selected
  bool cbr = true;                     // for a format with the CBR/VBR choice
  // The selected entry of the format's active bitrate list: kbit/s for the table's lists, bits
  // per second for an encoder's own list. Empty when the list has no selection or is empty.
  std::optional<int32_t> bitrate;
};

class RipContext {
 public:
  virtual ~RipContext() = default;

  // The drive of the job and the WMA tag names.
  virtual MainState& State() = 0;
  // The extraction folder, used exactly as given.
  virtual QString ExtractFolder() = 0;
  virtual RipFormat Format() = 0;
  virtual bool WmaTagsEnabled() = 0;
  // Whether MP3, OGG, FLAC and Opus files get tags from the disc.
  virtual bool TagsEnabled() { return true; }
  // The file names' template, "/" separating sub-folders of the extraction folder.
  virtual QString NameTemplate() { return QString::fromLatin1(metadata::kDefaultNameTemplate); }
  // What is known of the disc, for tags and names; by default what the drive's CD-TEXT says.
  virtual metadata::DiscMetadata DiscInfo();
  virtual QString WmaTagText(int index) = 0;

  // The rows of the job, from 0: whether a row is to be ripped and its engine track index.
  virtual int RowCount() = 0;
  virtual bool RowChecked(int row) = 0;
  virtual int32_t RowTrackIndex(int row) = 0;
  // The user confirmed a cancel: no further track starts.
  virtual bool CancelRequested() = 0;
  // number is the track's 1-based number (engine index + 1).
  virtual void TrackStarting(int number) = 0;
  virtual void TrackFinished(int number, const TrackOutcome& outcome) = 0;

  // About every tick of the job: how far the running tracks are.
  virtual void Progress(const JobProgress& /*progress*/) {}
  // A failure's box, as its format's routine shows it; through the dialog service by default.
  virtual void Raise(const TrackMessage& message) { RaiseMessage(message); }

  // Problems reported once per job (a missing encoder, no WMA rates); cleared when a job starts.
  QSet<QString> reportedOnce;
  // The disc and the names of the job's files, set when a job starts.
  metadata::DiscMetadata disc;
  metadata::FileNamer namer;
  // The file of the track being ripped, relative to the extraction folder.
  struct {
    int number = 0;
    QString name;
  } currentFile;
  // Sees every block of PCM the routines read and proves the rip; not owned, may be null.
  RipProof* proof = nullptr;
  // The job's lock on the extraction folder; not owned, may be null.
  const FolderLock* folderLock = nullptr;
};

}  // namespace qm::ripping
