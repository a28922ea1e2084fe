#include "moddialog.h"

#include <exception>

#include "dialogservice.h"
#include "settingslog.h"

namespace qm::settings {

QString BrowseForFolder(QWidget* owner, const QString& prompt, const QString& startFolder) {
  try {
    return Dialogs().ChooseFolder(owner, prompt, startFolder);
  } catch (const std::exception& e) {
    qCWarning(lcSettings) << "The folder chooser failed:" << e.what();
  } catch (...) {
    qCWarning(lcSettings) << "The folder chooser failed";
  }
  return {};
}

}  // namespace qm::settings
