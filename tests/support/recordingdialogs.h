// A dialog service that records every call and answers from queues.
#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "dialogservice.h"

namespace qm {

// Yes/No boxes take the next queued answer (default Yes), folder choosers the next queued folder
// (default: cancelled), item choosers the next queued position (default: the first item).
class RecordingDialogService : public DialogService {
 public:
  struct Box {
    QString text;
    QString caption;
    DlgIcon icon;
    DlgButtons buttons;
    QString details;  // the text behind the details button, if any
    QString action;   // the name of the button beside OK, if any
  };
  DlgAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, DlgIcon icon,
                       DlgButtons buttons) override;
  DlgAnswer MessageBoxWithDetails(QWidget* owner, const QString& text, const QString& caption,
                                  DlgIcon icon, DlgButtons buttons,
                                  const QString& details) override;
  // Takes the next queued answer (Yes: the action), Ok when none is queued.
  DlgAnswer MessageBoxWithAction(QWidget* owner, const QString& text, const QString& caption,
                                 DlgIcon icon, const QString& details,
                                 const QString& action) override;
  QString ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder) override;
  bool OpenUrl(const QUrl& url) override;
  int ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) override;
  // Calls onChoice while the chooser is "open", then answers as ChooseItem does.
  int ChooseItemWithPictures(QWidget* owner, const QString& prompt, const QStringList& items,
                             const ChoicePictures& pictures) override;

  struct Choice {
    QString prompt;
    QStringList items;
    std::vector<QByteArray> pictures;  // each entry's when it was answered; empty: none
  };
  std::vector<Box> boxes;
  std::vector<Choice> choices;
  std::deque<int> choiceAnswers;
  std::vector<QString> folderPrompts;
  std::vector<QString> folderStarts;
  // What OpenUrl answers: false stands for a desktop that cannot open the address.
  bool openUrlResult = true;
  std::vector<QUrl> openedUrls;
  std::deque<DlgAnswer> answers;
  std::deque<QString> folders;
  // Called while a box is "open", before it answers; lets a test act at that moment.
  std::function<void(const Box&)> onBox;
  // Called while a chooser with pictures is "open", before it answers: lets a test wait there
  // for the pictures to come.
  std::function<void(const ChoicePictures&)> onChoice;
};

}  // namespace qm
