// Every message box, folder chooser and shell "open" of the program goes through here, so that
// tests can record and answer them instead of blocking on a real dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace qm {

enum class DlgIcon { None, Information, Exclamation, Critical, Question };
enum class DlgButtons { Ok, YesNo };
enum class DlgAnswer { Ok, Yes, No };

// The caption of a box that has none of its own.
inline const QString kAppTitle = QStringLiteral("Quillmere");

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual DlgAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption,
                               DlgIcon icon, DlgButtons buttons) = 0;
  // A box with a further text behind its details button; services without one show the box.
  virtual DlgAnswer MessageBoxWithDetails(QWidget* owner, const QString& text,
                                          const QString& caption, DlgIcon icon,
                                          DlgButtons buttons, const QString& details) {
    (void)details;
    return MessageBox(owner, text, caption, icon, buttons);
  }
  // The chosen folder, or an empty text when the user cancelled. The chooser opens at
  // startFolder when it exists.
  virtual QString ChooseFolder(QWidget* owner, const QString& prompt,
                               const QString& startFolder) = 0;
  // The shell's "open" of a file or address.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // A small chooser of one entry of `items`: its position, or -1 when the user cancelled.
  virtual int ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) = 0;
};

// The service in use: the Qt one unless a test installed another.
DialogService& Dialogs();
// Installs a service (not owned); nullptr puts the Qt one back.
void SetDialogService(DialogService* service);

class QtDialogService : public DialogService {
 public:
  DlgAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, DlgIcon icon,
                       DlgButtons buttons) override;
  DlgAnswer MessageBoxWithDetails(QWidget* owner, const QString& text, const QString& caption,
                                  DlgIcon icon, DlgButtons buttons,
                                  const QString& details) override;
  QString ChooseFolder(QWidget* owner, const QString& prompt,
                       const QString& startFolder) override;
  bool OpenUrl(const QUrl& url) override;
  int ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) override;
};

// Records every call and answers from queues: Yes/No boxes take the next queued answer
// (default Yes), folder choosers the next queued folder (default: cancelled), item choosers the
// next queued position (default: the first item).
class RecordingDialogService : public DialogService {
 public:
  struct Box {
    QString text;
    QString caption;
    DlgIcon icon;
    DlgButtons buttons;
    QString details;  // the text behind the details button, if any
  };
  DlgAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, DlgIcon icon,
                       DlgButtons buttons) override;
  DlgAnswer MessageBoxWithDetails(QWidget* owner, const QString& text, const QString& caption,
                                  DlgIcon icon, DlgButtons buttons,
                                  const QString& details) override;
  QString ChooseFolder(QWidget* owner, const QString& prompt,
                       const QString& startFolder) override;
  bool OpenUrl(const QUrl& url) override;
  int ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) override;

  struct Choice {
    QString prompt;
    QStringList items;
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
};

// Installs a service for the life of the object (tests).
class ScopedDialogService {
 public:
  explicit ScopedDialogService(DialogService* service) { SetDialogService(service); }
  ~ScopedDialogService() { SetDialogService(nullptr); }
};

}  // namespace qm
