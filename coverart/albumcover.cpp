/*
 * Writes a cover into an album folder without ever replacing what already has that name; an
 * existing file is only compared.
 */
#include "albumcover.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qm::coverart {

AlbumCoverSaved SaveAlbumCover(const QString& folder, const tagging::CoverImage& cover,
                               QString* error) {
  const bool png = cover.mimeType == QLatin1String("image/png");
  const QString path =
      QDir(folder).filePath(png ? QStringLiteral("cover.png") : QStringLiteral("cover.jpg"));
  const QFileInfo existing(path);
  // exists() follows links and is false for a dangling one, so isSymLink is needed to keep that
  // too.
  if (existing.exists() || existing.isSymLink()) {
    QFile file(path);
    // Comparing sizes first avoids reading a file that cannot match.
    if (existing.isFile() && existing.size() == cover.bytes.size() &&
        file.open(QIODevice::ReadOnly) && file.readAll() == cover.bytes)
      return AlbumCoverSaved::AlreadyThere;
    return AlbumCoverSaved::KeptUsers;
  }
  QSaveFile file(path);
  // The target name appears only at commit(); a failure before it leaves no partial cover.
  if (!file.open(QIODevice::WriteOnly) || file.write(cover.bytes) != cover.bytes.size() ||
      !file.commit()) {
    *error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    return AlbumCoverSaved::Failed;
  }
  return AlbumCoverSaved::Written;
}

}  // namespace qm::coverart
