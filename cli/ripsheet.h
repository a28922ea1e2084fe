// The cue sheet of a finished rip read back for a repair: its files in order and where each
// track starts. Only what a repair needs is read (FILE, TRACK and INDEX 01 lines).
#pragma once

#include <QString>
#include <QVector>
#include <optional>

namespace qm::cli {

struct SheetTrack {
  int number = 0;
  int startSectors = 0;  // INDEX 01 in its file
};

struct SheetFile {
  QString path;  // absolute: the sheet's folder joined with the FILE name
  QVector<SheetTrack> tracks;
};

struct RipSheet {
  QVector<SheetFile> files;
};

// nullopt with the reason when the sheet cannot be read or names no file or track.
std::optional<RipSheet> ReadRipSheet(const QString& path, QString* error);

}  // namespace qm::cli
