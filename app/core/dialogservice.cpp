/*
 * Sends each dialog request through Dialogs(), which picks the installed service or falls back to
 * the built-in Qt one. The Qt service blocks in real dialogs and reduces their results to the
 * program's own answers. The recording service shows nothing: it stores each request, then answers
 * from queues that a test fills beforehand, taking one entry per question.
 */
#include "dialogservice.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qm {
namespace {

QtDialogService g_qtService;
// Null means that Dialogs() falls back to g_qtService.
DialogService* g_service = nullptr;

QMessageBox::Icon ToQtIcon(DlgIcon icon) {
  switch (icon) {
    case DlgIcon::Information: return QMessageBox::Information;
    case DlgIcon::Exclamation: return QMessageBox::Warning;
    case DlgIcon::Critical: return QMessageBox::Critical;
    case DlgIcon::Question: return QMessageBox::Question;
    // None leaves the switch for the return below, which also covers a value outside the enum.
    case DlgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

DialogService& Dialogs() { return g_service ? *g_service : g_qtService; }

void SetDialogService(DialogService* service) { g_service = service; }

DlgAnswer QtDialogService::MessageBox(QWidget* owner, const QString& text,
                                      const QString& caption, DlgIcon icon,
                                      DlgButtons buttons) {
  QMessageBox box(ToQtIcon(icon), caption.isEmpty() ? kAppTitle : caption, text,
                  buttons == DlgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                               : QMessageBox::Ok,
                  owner);
  const int result = box.exec();
  // A box with only OK answers Ok however it was closed, so Escape counts as OK too.
  if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
  // Anything but a click on Yes counts as No, including closing the box with Escape.
  return result == QMessageBox::Yes ? DlgAnswer::Yes : DlgAnswer::No;
}

DlgAnswer QtDialogService::MessageBoxWithDetails(QWidget* owner, const QString& text,
                                                 const QString& caption, DlgIcon icon,
                                                 DlgButtons buttons, const QString& details) {
  QMessageBox box(ToQtIcon(icon), caption.isEmpty() ? kAppTitle : caption, text,
                  buttons == DlgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                               : QMessageBox::Ok,
                  owner);
  box.setDetailedText(details);
  const int result = box.exec();
  if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
  return result == QMessageBox::Yes ? DlgAnswer::Yes : DlgAnswer::No;
}

QString QtDialogService::ChooseFolder(QWidget* owner, const QString& prompt,
                                     const QString& startFolder) {
  // Qt's own chooser, so that it wears the program's style sheet like every other dialog.
  return QFileDialog::getExistingDirectory(
      owner, prompt, startFolder, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

bool QtDialogService::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

int QtDialogService::ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) {
  bool ok = false;
  const QString chosen = QInputDialog::getItem(owner, kAppTitle, prompt, items, 0, false, &ok);
  // The dialog returns text, so the position is looked up again: with equal entries the first one
  // wins, and picking the last of A, B, B gives 1. The ok flag, not the text, tells a cancel from
  // a choice.
  return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

DlgAnswer RecordingDialogService::MessageBox(QWidget* owner, const QString& text,
                                             const QString& caption, DlgIcon icon,
                                             DlgButtons buttons) {
  // Both kinds of box are recorded in one place; a plain one has empty details.
  return MessageBoxWithDetails(owner, text, caption, icon, buttons, {});
}

DlgAnswer RecordingDialogService::MessageBoxWithDetails(QWidget*, const QString& text,
                                                        const QString& caption, DlgIcon icon,
                                                        DlgButtons buttons,
                                                        const QString& details) {
  boxes.push_back({text, caption.isEmpty() ? kAppTitle : caption, icon, buttons, details});
  // Runs before the queue is read, so the callback can still add the answer to this very box.
  if (onBox) onBox(boxes.back());
  // An OK box takes nothing from the queue: with No queued, an OK box followed by a Yes/No box
  // answers Ok, then No.
  if (buttons == DlgButtons::Ok) return DlgAnswer::Ok;
  if (answers.empty()) return DlgAnswer::Yes;
  const DlgAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

QString RecordingDialogService::ChooseFolder(QWidget*, const QString& prompt,
                                            const QString& startFolder) {
  // Prompt and start folder are added together, so equal positions in the two lists belong to the
  // same call.
  folderPrompts.push_back(prompt);
  folderStarts.push_back(startFolder);
  if (folders.empty()) return {};
  QString folder = folders.front();
  folders.pop_front();
  return folder;
}

int RecordingDialogService::ChooseItem(QWidget*, const QString& prompt, const QStringList& items) {
  choices.push_back({prompt, items});
  // With nothing queued, an empty list answers as a cancel would, since it has no first item.
  if (choiceAnswers.empty()) return items.isEmpty() ? -1 : 0;
  // The queued number is returned without a check against items, so a test can queue -1 to play a
  // cancel.
  const int answer = choiceAnswers.front();
  choiceAnswers.pop_front();
  return answer;
}

bool RecordingDialogService::OpenUrl(const QUrl& url) {
  openedUrls.push_back(url);
  return openUrlResult;
}

}  // namespace qm
