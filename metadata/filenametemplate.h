// File names of ripped tracks from a template such as "{albumartist}/{album}/{nn} - {title}".
//
// Fields: {n} (1, 2, ...), {nn} (01, 02, ...), {title}, {artist} (the track's, else the album's),
// {albumartist}, {album}, {year}; "/" separates sub-folders. Each part of the path is made safe
// for file systems and desktops: "/" inside a value, NUL and control characters, the characters
// that turn the direction of text around (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069) and the characters FAT file systems refuse (\ : * ? " < > |) become "_", a leading dot
// becomes "_", leading blanks and trailing blanks and dots go. A title the disc does not know, or
// one that would clean to nothing (only dots and blanks), gives "Track <nn>", such an artist
// "Unknown Artist", such an album "Unknown Album", an unknown year nothing. A folder left empty
// goes (a track's own name there would scatter the album); a file name left empty becomes
// "Track <nn>".
#pragma once

#include <QSet>
#include <QString>

#include "discmetadata.h"

namespace qm::metadata {

// Today's names: TRACK1, TRACK2, ...
inline constexpr char kDefaultNameTemplate[] = "TRACK{n}";

// False with `error` naming the first field the template does not know, or an unclosed "{".
bool CheckNameTemplate(const QString& nameTemplate, QString* error);

// The path of track `number`, relative to the extraction folder, without extension.
QString ExpandNameTemplate(const QString& nameTemplate, const DiscMetadata& disc, int number);

// Names the files of one rip: two tracks never get one name.
class FileNamer {
 public:
  explicit FileNamer(QString nameTemplate = QString::fromLatin1(kDefaultNameTemplate));

  // The relative path of track `number` with `extension` (as it is to be written, e.g. "WAV" or
  // "flac"). A path this namer gave before, compared without regard to case, gets " (2)", " (3)"...
  QString NameFor(const DiscMetadata& disc, int number, const QString& extension);

 private:
  QString m_template;
  QSet<QString> m_used;
};

}  // namespace qm::metadata
