#include "qtdialogservice.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "screenfit.h"

namespace qm {
namespace {

// The folder chooser opens at least this large, as far as the screen allows.
constexpr QSize kFolderChooserSize(620, 430);

QMessageBox::Icon ToQtIcon(DlgIcon icon) {
  switch (icon) {
    case DlgIcon::Information: return QMessageBox::Information;
    case DlgIcon::Exclamation: return QMessageBox::Warning;
    case DlgIcon::Critical: return QMessageBox::Critical;
    case DlgIcon::Question: return QMessageBox::Question;
    case DlgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void FixDialogSize(QDialog& dialog, QSize atLeast) {
  dialog.setSizeGripEnabled(false);
  dialog.adjustSize();
  QSize size = dialog.size().expandedTo(atLeast);
  if (const QScreen* screen = dialog.screen())
    size = size.boundedTo(screen->availableGeometry().size() -
                          QSize(2 * kFrameSides, kFrameTop + kFrameSides));
  dialog.setFixedSize(size.expandedTo(dialog.minimumSizeHint()));
}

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
  if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
  return result == QMessageBox::Yes ? DlgAnswer::Yes : DlgAnswer::No;
}

DlgAnswer QtDialogService::MessageBoxWithAction(QWidget* owner, const QString& text,
                                                const QString& caption, DlgIcon icon,
                                                const QString& details, const QString& action) {
  QMessageBox box(ToQtIcon(icon), caption.isEmpty() ? kAppTitle : caption, text, QMessageBox::Ok,
                  owner);
  if (!details.isEmpty()) box.setDetailedText(details);
  const QPushButton* chosen = box.addButton(action, QMessageBox::ActionRole);
  box.exec();
  return box.clickedButton() == chosen ? DlgAnswer::Yes : DlgAnswer::Ok;
}

QString QtDialogService::ChooseFolder(QWidget* owner, const QString& prompt,
                                      const QString& startFolder) {
  // Qt's own chooser, so that it wears the program's style sheet like every other dialog.
  QFileDialog dialog(owner, prompt, startFolder);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  FixDialogSize(dialog, kFolderChooserSize);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

bool QtDialogService::OpenUrl(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

int QtDialogService::ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) {
  QInputDialog dialog(owner);
  dialog.setWindowTitle(kAppTitle);
  dialog.setLabelText(prompt);
  dialog.setComboBoxItems(items);
  dialog.setComboBoxEditable(false);
  if (!items.isEmpty()) dialog.setTextValue(items.constFirst());
  FixDialogSize(dialog, {});
  if (dialog.exec() != QDialog::Accepted) return -1;
  return static_cast<int>(items.indexOf(dialog.textValue()));
}

void UseQtDialogs() {
  static QtDialogService service;
  SetDefaultDialogService(&service);
}

}  // namespace qm
