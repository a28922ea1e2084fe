// The window's dialogs: Qt message boxes, the folder and item choosers and the desktop's "open".
#pragma once

#include <QSize>

#include "dialogservice.h"

class QDialog;

namespace qm {

// Gives a dialog one size, at least `atLeast` and its content's, within the screen: a window
// manager then draws no resize handle, whose light strip would run along its dark bottom edge.
void FixDialogSize(QDialog& dialog, QSize atLeast);

class QtDialogService : public DialogService {
 public:
  DlgAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, DlgIcon icon,
                       DlgButtons buttons) override;
  DlgAnswer MessageBoxWithDetails(QWidget* owner, const QString& text, const QString& caption,
                                  DlgIcon icon, DlgButtons buttons,
                                  const QString& details) override;
  DlgAnswer MessageBoxWithAction(QWidget* owner, const QString& text, const QString& caption,
                                 DlgIcon icon, const QString& details,
                                 const QString& action) override;
  QString ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder) override;
  bool OpenUrl(const QUrl& url) override;
  int ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) override;
  int ChooseItemWithPictures(QWidget* owner, const QString& prompt, const QStringList& items,
                             const ChoicePictures& pictures) override;

 private:
  static int Choose(QWidget* owner, const QString& prompt, const QStringList& items,
                    const ChoicePictures* pictures);
  static void ShowPictures(QDialog& dialog, const ChoicePictures& pictures);
};

// Makes the Qt dialogs the program's default service.
void UseQtDialogs();

}  // namespace qm
