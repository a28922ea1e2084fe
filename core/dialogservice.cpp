/*
 * Holds the two slots that decide which dialog service the program talks to, and the fallback used
 * when both are empty. Callers go through Dialogs() for each box, so a newly installed service
 * takes effect at the next call. The slots are plain pointers: a service must outlive its time in
 * one.
 */
#include "dialogservice.h"

#include <QLoggingCategory>

namespace qm {
namespace {

Q_LOGGING_CATEGORY(lcDialogs, "quillmere.dialogs")

// For a program that installed no service: nothing waits for an answer that cannot come.
class LoggingDialogService : public DialogService {
 public:
  DlgAnswer MessageBox(QWidget*, const QString& text, const QString& caption, DlgIcon,
                       DlgButtons buttons) override {
    qCWarning(lcDialogs).noquote() << caption << ":" << text;
    // Refusing is the answer when nobody can be asked.
    return buttons == DlgButtons::Ok ? DlgAnswer::Ok : DlgAnswer::No;
  }
  QString ChooseFolder(QWidget*, const QString& prompt, const QString&) override {
    qCWarning(lcDialogs).noquote() << "no folder chooser for:" << prompt;
    return {};
  }
  bool OpenUrl(const QUrl& url) override {
    qCWarning(lcDialogs) << "cannot open" << url;
    return false;
  }
  int ChooseItem(QWidget*, const QString& prompt, const QStringList&) override {
    qCWarning(lcDialogs).noquote() << "no chooser for:" << prompt;
    return -1;
  }
};

LoggingDialogService g_loggingService;
DialogService* g_default = nullptr;
DialogService* g_service = nullptr;

}  // namespace

DialogService& Dialogs() {
  if (g_service) return *g_service;
  return g_default ? *g_default : g_loggingService;
}

void SetDialogService(DialogService* service) {
  // One slot, not a stack: nullptr uncovers g_default, not a service installed earlier.
  g_service = service;
}

void SetDefaultDialogService(DialogService* service) {
  g_default = service;
}

}  // namespace qm
