// File names of ripped tracks from a template such as "{albumartist}/{album}/{nn} - {title}".
//
// Fields: {n} (1, 2, ...), {nn} (01, 02, ...), {title}, {artist} (the track's, else the album's),
// {albumartist}, {album}, {year}; "/" separates sub-folders. Each part of the path is made safe
// for file systems and desktops: "/" inside a value, NUL and control characters and the
// characters FAT file systems refuse (\ : * ? " < > |) become "_", a leading dot becomes "_",
// leading blanks and trailing blanks and dots go. A title the disc does not know gives
// "Track <nn>", an unknown artist "Unknown Artist", an unknown album "Unknown Album", an unknown
// year nothing; a part left empty becomes "Track <nn>".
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
