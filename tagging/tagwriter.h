// Tags from the disc's metadata, written into a finished audio file: ID3v2.4 (UTF-8) in MP3
// files, Vorbis comments in OGG, Opus and FLAC files. Other files take none.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "discmetadata.h"

namespace qm::tagging {

// (field, value) in Vorbis comment names: TITLE, ARTIST, ALBUM, ALBUMARTIST, TRACKNUMBER,
// TRACKTOTAL, DATE, GENRE.
using TagList = QList<QPair<QString, QString>>;

// The tags of track `number`: what the disc knows of it, its artist falling back to the album's,
// always its number and the disc's audio track count. Unknown values are left out; so are the
// list's stand-in texts, "Unknown Artist" and "Unknown Album", which describe no recording.
TagList TrackTags(const metadata::DiscMetadata& disc, int number);

// Replaces the tags of the file at `path` with TrackTags(disc, number); the name `namedLike` tells
// the file's kind (a temporary file's name does not). True without touching the file when it
// takes no tags; false with `error` set when it cannot be read or saved.
bool WriteTags(const QString& path, const QString& namedLike, const metadata::DiscMetadata& disc,
               int number, QString* error);

}  // namespace qm::tagging
