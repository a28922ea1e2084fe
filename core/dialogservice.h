// Every message box, folder chooser and shell "open" of the program goes through here, so that
// the window shows real dialogs, the command line writes to standard error, and tests record and
// answer them instead of blocking.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace qm {

class ChoicePictures;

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
                                          const QString& caption, DlgIcon icon, DlgButtons buttons,
                                          const QString& details) {
    (void)details;
    return MessageBox(owner, text, caption, icon, buttons);
  }
  // A box with an OK button, the details behind its details button and one more button named
  // `action` beside OK: Yes when the user chose the action, else Ok. Services without one show
  // the box without it.
  virtual DlgAnswer MessageBoxWithAction(QWidget* owner, const QString& text,
                                         const QString& caption, DlgIcon icon,
                                         const QString& details, const QString& action) {
    (void)action;
    return MessageBoxWithDetails(owner, text, caption, icon, DlgButtons::Ok, details);
  }
  // The chosen folder, or an empty text when the user cancelled. The chooser opens at
  // startFolder when it exists.
  virtual QString ChooseFolder(QWidget* owner, const QString& prompt,
                               const QString& startFolder) = 0;
  // The shell's "open" of a file or address.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // A small chooser of one entry of `items`: its position, or -1 when the user cancelled.
  virtual int ChooseItem(QWidget* owner, const QString& prompt, const QStringList& items) = 0;
  // The same chooser with each entry's picture beside it, filled in as the pictures come while
  // it is open; services that show no pictures show the plain chooser.
  virtual int ChooseItemWithPictures(QWidget* owner, const QString& prompt,
                                     const QStringList& items, const ChoicePictures& pictures) {
    (void)pictures;
    return ChooseItem(owner, prompt, items);
  }
};

// The service in use: the one installed, else the program's default, else one that logs each
// box as a warning and answers No to questions.
DialogService& Dialogs();
// Installs a service (not owned); nullptr puts the default back.
void SetDialogService(DialogService* service);
// The program's own service (not owned), e.g. the window's real dialogs; set once at start-up.
void SetDefaultDialogService(DialogService* service);

// Installs a service for the life of the object.
class ScopedDialogService {
 public:
  explicit ScopedDialogService(DialogService* service) { SetDialogService(service); }
  ~ScopedDialogService() { SetDialogService(nullptr); }
  ScopedDialogService(const ScopedDialogService&) = delete;
  ScopedDialogService& operator=(const ScopedDialogService&) = delete;
};

}  // namespace qm
