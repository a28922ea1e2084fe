/*
 * Prints a message box as its caption and text on standard error and answers at once, so a
 * command-line run does not block.
 */
#include "stderrdialogs.h"

#include <cstdio>

namespace qm::cli {

DlgAnswer StderrDialogService::MessageBox(QWidget*, const QString& text, const QString& caption,
                                          DlgIcon, DlgButtons buttons) {
  QString message = text;
  message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
               message.toLocal8Bit().constData());
  std::fflush(stderr);
  // A yes/no question counts as accepted here.
  return buttons == DlgButtons::YesNo ? DlgAnswer::Yes : DlgAnswer::Ok;
}

}  // namespace qm::cli
