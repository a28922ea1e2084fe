/*
 * Works out default folders from the platform's standard locations and the executable's place,
 * falling back step by step.
 */
#include "defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm {

QString DefaultExtractPath() {
  QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (music.isEmpty()) music = QDir::homePath();
  return music + QStringLiteral("/Ripped Audio");
}

QString ProgramFolder() {
  const QString dir = QCoreApplication::applicationDirPath();
  return dir.isEmpty() ? QDir::currentPath() : dir;
}

QString ProgramDataFolder() {
  const QString bin = ProgramFolder();
  const QString override = qEnvironmentVariable("QUILLMERE_DATA_DIR");
  // The override wins without a check that the folder exists.
  if (!override.isEmpty()) return override;
  if (QFileInfo::exists(bin + QStringLiteral("/skin/Main.qml")))
    return bin + QStringLiteral("/skin");
  // A program in /usr/bin gives /usr/share/quillmere.
  const QString installed = QDir::cleanPath(bin + QStringLiteral("/../share/quillmere"));
  if (QFileInfo::exists(installed + QStringLiteral("/Main.qml"))) return installed;
  // With Main.qml in neither place the build-tree path is returned anyway, so callers may get a
  // missing folder.
  return bin + QStringLiteral("/skin");
}

}  // namespace qm
