/*
 * Keeps covers on disk by release id, along with the knowledge that a release has none. Each id
 * maps to a .jpg or .png file with the image, or to an empty .none marker. Load tries the images
 * first and the marker last, and an empty result means nothing is known yet. Both store methods go
 * through Write, which applies the same folder and id conditions as Load.
 */
#include "covercache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "covercheck.h"
#include "coverlog.h"

namespace qm::coverart {

namespace {

bool IsReleaseId(const QString& id) {
  // The id becomes part of a file name, so this pattern also keeps slashes and dots out of it.
  // Upper-case ids do not match.
  static const QRegularExpression kMbid(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
  return kMbid.match(id).hasMatch();
}

// A regular file of at most the cover limit, read whole; nullopt otherwise.
std::optional<QByteArray> ReadSmallFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.isSymLink() || info.size() > kMaxCoverBytes) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // One byte past the limit, so a file that grew after the size check comes back over the limit
  // instead of looking complete.
  QByteArray bytes = file.read(kMaxCoverBytes + 1);
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

}  // namespace

CoverCache::CoverCache(QString folder) : m_folder(std::move(folder)) {}

QString CoverCache::FileFor(const QString& releaseId, const char* suffix) const {
  return m_folder + '/' + releaseId + QLatin1String(suffix);
}

CoverCache::Entry CoverCache::Load(const QString& releaseId) const {
  if (m_folder.isEmpty() || !IsReleaseId(releaseId)) return {};
  for (const char* suffix : {".jpg", ".png"}) {
    const QString path = FileFor(releaseId, suffix);
    const std::optional<QByteArray> bytes = ReadSmallFile(path);
    if (!bytes) continue;
    QString why;
    if (std::optional<tagging::CoverImage> image = CheckCover(*bytes, &why))
      return {State::Cover, std::move(*image), path};
    // An unusable image is not the end: the loop goes on to the other suffix and then to the
    // marker.
    qCWarning(lcCoverArt).noquote() << "cached cover" << path << "is not used:" << why;
  }
  const QString none = FileFor(releaseId, ".none");
  if (QFileInfo(none).isFile()) return {State::NoCover, {}, none};
  return {};
}

bool CoverCache::StoreCover(const QString& releaseId, const tagging::CoverImage& image,
                            QString* path) const {
  const char* suffix = image.mimeType == QLatin1String("image/png") ? ".png" : ".jpg";
  if (!Write(releaseId, suffix, image.bytes)) return false;
  // The marker goes only once the cover is written, so a failed write keeps the earlier answer.
  QFile::remove(FileFor(releaseId, ".none"));
  if (path) *path = FileFor(releaseId, suffix);
  return true;
}

bool CoverCache::StoreNoCover(const QString& releaseId) const {
  // The file's existence is the whole message, so it has no content.
  return Write(releaseId, ".none", {});
}

bool CoverCache::Write(const QString& releaseId, const char* suffix,
                       const QByteArray& bytes) const {
  // An empty folder name turns the cache off: nothing is stored and Load finds nothing.
  if (m_folder.isEmpty() || !IsReleaseId(releaseId)) return false;
  if (!QDir().mkpath(m_folder)) {
    qCWarning(lcCoverArt).noquote() << "cannot create the cover cache folder" << m_folder;
    return false;
  }
  QSaveFile file(FileFor(releaseId, suffix));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    qCWarning(lcCoverArt).noquote() << "cannot write" << file.fileName() << file.errorString();
    return false;
  }
  return true;
}

}  // namespace qm::coverart
