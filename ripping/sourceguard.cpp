/*
 * Compares the target's device and inode with those of the files BASS lists for the drive's image.
 */
#include "sourceguard.h"

#include <sys/stat.h>

#include <cstring>

namespace qm::ripping {

namespace {

bool SameFile(const struct stat& a, const char* path) {
  struct stat b {};
  return ::stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

QString ImageSourceAt(DWORD drive, const QString& path) {
  struct stat target {};
  if (::stat(path.toUtf8().constData(), &target) != 0) return {};
  const char* block = BASS_CD_GetID(drive, BASS_CDID_SOURCES);
  // Zero-terminated paths lie back to back, closed by an empty one; a null block gives no match.
  for (const char* source = block; source && *source; source += std::strlen(source) + 1) {
    if (SameFile(target, source)) return QString::fromUtf8(source);
  }
  return {};
}

}  // namespace qm::ripping
