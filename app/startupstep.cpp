/*
 * Runs start-up steps so that a false return and an exception end in the same message box.
 * RunStartupStep passes the step through CatchFailure and hands the resulting text to
 * ReportStartupFailure.
 */
#include "startupstep.h"

#include <exception>

#include "dialogservice.h"

namespace qm {

QString CatchFailure(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    const QString what = QString::fromUtf8(e.what());
    // An empty text would read as success, since that is what a step without an exception returns.
    return what.isEmpty() ? QStringLiteral("Unknown error") : what;
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
  return {};
}

void ReportStartupFailure(const QString& prefix, QWidget* owner, const QString& description) {
  Dialogs().MessageBox(owner, prefix + description, kAppTitle, DlgIcon::Critical, DlgButtons::Ok);
}

bool RunStartupStep(const QString& prefix, QWidget* owner, const StartupStep& step) {
  bool ok = false;
  QString error;
  QString thrown = CatchFailure([&] { ok = step(&error); });
  if (!thrown.isEmpty()) {
    ok = false;
    // The exception's text replaces whatever the step had written to error before it threw.
    error = thrown;
  }
  if (ok) return true;
  ReportStartupFailure(prefix, owner, error.isEmpty() ? QStringLiteral("Unknown error") : error);
  return false;
}

}  // namespace qm
