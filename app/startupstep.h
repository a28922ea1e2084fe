// Runs one step of the window's start-up: a step that returns false or throws is reported in a
// critical message box, prefix followed at once by the failure's description, and start-up goes
// on with the next step.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qm {

inline const QString kCreateFailurePrefix = QStringLiteral("Error While intializing:");
inline const QString kLoadFailurePrefix = QStringLiteral("Error while loading:");

using StartupStep = std::function<bool(QString* error)>;

// True when the step succeeded.
bool RunStartupStep(const QString& prefix, QWidget* owner, const StartupStep& step);

// Runs a step that cannot fail to the caller; an exception gives its description, else empty.
QString CatchFailure(const std::function<void()>& step);

// Shows a start-up failure: prefix + description, critical icon, the program's title.
void ReportStartupFailure(const QString& prefix, QWidget* owner, const QString& description);

}  // namespace qm
