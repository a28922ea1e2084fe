// The command line's dialog service: every message goes to standard error; nothing waits for an
// answer.
#pragma once

#include "dialogservice.h"

namespace qm::cli {

class StderrDialogService : public DialogService {
 public:
  DlgAnswer MessageBox(QWidget* owner, const QString& text, const QString& caption, DlgIcon icon,
                       DlgButtons buttons) override;
  QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
  bool OpenUrl(const QUrl&) override { return false; }
  // quillmere-rip picks releases with --release; a chooser takes the first entry.
  int ChooseItem(QWidget*, const QString&, const QStringList& items) override {
    return items.isEmpty() ? -1 : 0;
  }
};

}  // namespace qm::cli
