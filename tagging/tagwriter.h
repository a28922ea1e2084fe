// Tags from the disc's metadata, written into a finished audio file: ID3v2.4 (UTF-8) in MP3
// files, Vorbis comments in OGG, Opus and FLAC files. With the track's facts, the library fields
// and the front cover too, in those formats and in WMA (whose other attributes its encoder
// writes from the tag boxes). WAV files take none.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "discmetadata.h"
#include "trackfacts.h"

namespace qm::tagging {

// (field, value) in Vorbis comment names: TITLE, ARTIST, ALBUM, ALBUMARTIST, TRACKNUMBER,
// TRACKTOTAL, DATE, GENRE.
using TagList = QList<QPair<QString, QString>>;

// The tags of track `number`: what the disc knows of it, its artist falling back to the album's,
// always its number and the disc's audio track count. Unknown values are left out; so are the
// list's stand-in texts, "Unknown Artist" and "Unknown Album", which describe no recording.
TagList TrackTags(const metadata::DiscMetadata& disc, int number);

// Whether WriteTags writes the disc's tags into a file of this name (by its extension, without
// regard to case). WMA files take only the library fields.
bool TakesTags(const QString& path);

// Replaces the tags of the file at `path` with TrackTags(disc, number); the name `namedLike` tells
// the file's kind (a temporary file's name does not). True without touching the file when it
// takes no tags; false with `error` set when it cannot be read or saved.
bool WriteTags(const QString& path, const QString& namedLike, const metadata::DiscMetadata& disc,
               int number, QString* error);
// The same with the library fields of LibraryTags and the cover (the ripping session calls this
// once per track when the job ends, so the album's loudness is known). Every earlier library
// field and picture goes, so writing again after a re-rip leaves no stale gain.
bool WriteTags(const QString& path, const QString& namedLike, const metadata::DiscMetadata& disc,
               int number, const TrackFacts& facts, QString* error);

}  // namespace qm::tagging
