/*
 * Lists the engine's drives and turns what the user typed after -d into a drive index.
 * ResolveDrive tries an index first, then a drive name, then a disc image, which it adds to the
 * engine.
 */
#include "drives.h"

#include <QFileInfo>
#include <algorithm>

#include "errorlog.h"

namespace qm::cli {

std::vector<DriveEntry> ListDrives() {
  std::vector<DriveEntry> drives;
  // The first missing name ends the list, so entry i has engine index i and the size works as the
  // bound for a typed index.
  for (DWORD i = 0;; ++i) {
    const char* name = BASS_CD_GetDriveName(i);
    if (!name) break;
    const char* description = BASS_CD_GetDriveDescription(i);
    drives.push_back(
        {i, QString::fromUtf8(name), QString::fromUtf8(description ? description : "")});
  }
  return drives;
}

std::optional<DWORD> ResolveDrive(const QString& spec, QString* error) {
  std::vector<DriveEntry> drives = ListDrives();
  if (spec.isEmpty()) {
    if (drives.empty()) {
      *error = QStringLiteral("no CD drive or disc image found");
      return std::nullopt;
    }
    auto label = [](const DriveEntry& d) { return d.name + QStringLiteral(": ") + d.description; };
    std::sort(drives.begin(), drives.end(),
              [&](const DriveEntry& a, const DriveEntry& b) { return label(a) < label(b); });
    // Sorting moves the entries, so the engine index comes from the entry, not from its position.
    return drives.front().index;
  }
  bool isNumber = false;
  const uint index = spec.toUInt(&isNumber);
  // Digits always mean an index: an image file named 1 has to be given as ./1.
  if (isNumber) {
    if (index < drives.size()) return DWORD(index);
    *error = QStringLiteral("there is no drive %1").arg(spec);
    return std::nullopt;
  }
  // Lets a relative path match too: sr0 typed in /dev finds /dev/sr0.
  const QString absolute = QFileInfo(spec).absoluteFilePath();
  for (const DriveEntry& d : drives) {
    if (d.name == spec || d.name == absolute) return d.index;
  }
  if (!QFileInfo(spec).isFile()) {
    *error = QStringLiteral("%1 is neither a drive nor a disc image").arg(spec);
    return std::nullopt;
  }
  const DWORD added = BASS_CD_AddImage(absolute.toUtf8().constData());
  if (added == DWORD(-1)) {
    const int code = BASS_ErrorGetCode();
    *error = QStringLiteral("cannot open the disc image %1 (%2 %3)")
                 .arg(spec, ripping::BassErrorText(code))
                 .arg(code);
    return std::nullopt;
  }
  return added;
}

}  // namespace qm::cli
