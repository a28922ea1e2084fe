/*
 * Answers the program's dialog requests with Qt's ready-made dialogs. Message boxes and choosers
 * run a nested event loop, so timers and other events go on being handled while the caller waits.
 * Results come back as the program's own values: a DlgAnswer, a path or an index. The service
 * holds no data, and one shared instance is installed as the default.
 */
#include "qtdialogservice.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qm {
namespace {

QMessageBox::Icon ToQtIcon(DlgIcon icon) {
  switch (icon) {
    case DlgIcon::Information: return QMessageBox::Information;
    case DlgIcon::Exclamation: return QMessageBox::Warning;
    case DlgIcon::Critical: return QMessageBox::Critical;
    case DlgIcon::Question: return QMessageBox::Question;
    case DlgIcon::None: break;
  }
  // DlgIcon::None ends here; with no default label, the compiler can warn of an enumerator added
  // later.
  return QMessageBox::NoIcon;
}

}  // namespace

DlgAnswer QtDialogService::MessageBox(QWidget* owner, const QString& text, const QString& caption,
                                      DlgIcon icon, DlgButtons buttons) {
  return MessageBoxWithDetails(owner, text, caption, icon, buttons, {});
}

DlgAnswer QtDialogService::MessageBoxWithDetails(QWidget* owner, const QString& text,
                                                 const QString& caption, DlgIcon icon,
                                                 DlgButtons buttons, const QString& details) {
  QMessageBox box(
      ToQtIcon(icon), caption.isEmpty() ? kAppTitle : caption, text,
      buttons == DlgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, owner);
  if (!details.isEmpty()) box.setDetailedText(details);
  const int result = box.exec();
  // A box with one button has one answer however it was closed, so the result is not looked at;
  // with two, anything but Yes counts as No.
  if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
  return result == QMessageBox::Yes ? DlgAnswer::Yes : DlgAnswer::No;
}

QString QtDialogService::ChooseFolder(QWidget* owner, const QString& prompt,
                                      const QString& startFolder) {
  // Qt's own chooser, so that it wears the program's style sheet like every other dialog.
  return QFileDialog::getExistingDirectory(
      owner, prompt, startFolder, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

bool QtDialogService::OpenUrl(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

int QtDialogService::ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) {
  bool ok = false;
  const QString chosen = QInputDialog::getItem(owner, kAppTitle, prompt, items, 0, false, &ok);
  // Cancelling gives -1. The position is found again by text, so it is the first match when two
  // items read the same.
  return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

void UseQtDialogs() {
  // Static, so that the pointer handed over stays valid after this function returns and a repeated
  // call hands over the same object.
  static QtDialogService service;
  SetDefaultDialogService(&service);
}

}  // namespace qm
