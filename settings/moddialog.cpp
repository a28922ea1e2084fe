/*
 * Turns a start text into a folder that exists and runs the folder chooser there.
 */
#include "moddialog.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "dialogservice.h"
#include "settingslog.h"

namespace qm::settings {

QString NearestExistingFolder(const QString& startFolder) {
  if (startFolder.trimmed().isEmpty()) return {};
  QString path = QDir::cleanPath(QDir(startFolder).absolutePath());
  // With only /home/ann existing, /home/ann/new/rip steps up twice to /home/ann. The root is its
  // own parent, which ends the climb.
  while (!QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).path();
    if (parent == path) return {};
    path = parent;
  }
  return path;
}

QString BrowseForFolder(QWidget* owner, const QString& prompt, const QString& startFolder) {
  // Exceptions must end here, because a Qt slot calls this function.
  try {
    return Dialogs().ChooseFolder(owner, prompt, NearestExistingFolder(startFolder));
  } catch (const std::exception& e) {
    qCWarning(lcSettings) << "The folder chooser failed:" << e.what();
  } catch (...) {
    qCWarning(lcSettings) << "The folder chooser failed";
  }
  return {};
}

}  // namespace qm::settings
