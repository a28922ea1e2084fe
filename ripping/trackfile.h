// The end of an encoded track's file: its tags go into the temporary file, the file is read back
// and checked, and only a complete file that holds audio is renamed into place.
#pragma once

#include <QString>
#include <cstdint>

#include "discmetadata.h"
#include "outputfile.h"

namespace qm::ripping {

// What an encoded file holds, read back from the disk.
struct AudioFileCheck {
  bool complete = false;    // every unit of the format is whole, in order, up to the last byte
  bool holdsAudio = false;  // at least one frame of audio
  QString problem;          // when not complete or without audio
};

// Checks the MP3, Ogg (Vorbis, Opus) or FLAC file at `path`, its kind taken from the extension
// of `namedLike` (a temporary file's name says nothing). Any other file passes unread.
AudioFileCheck CheckAudioFile(const QString& path, const QString& namedLike);

// The tags a track's file gets: none without a disc.
struct TrackTagSource {
  const metadata::DiscMetadata* disc = nullptr;
  int number = 0;  // 1-based
};

struct FinishedFile {
  enum End {
    InPlace,  // the file is complete (or, for a stopped track, the part so far) under its name
    NotKept,  // a stopped track whose file held no audio, or not whole: removed
    Failed,   // removed; problem says why
  } end = Failed;
  QString problem;
};

// Finishes `file` (closed, written by an encoder): its tags, the check, the rename. A stopped
// track keeps its file only when it is complete and holds audio.
FinishedFile FinishTrackFile(OutputFile& file, const TrackTagSource& tags, bool stopped);

}  // namespace qm::ripping
