/*
 * Builds the error texts and hands them to the installed dialog service, so they reach a window or
 * standard error alike; the rest are small conversions.
 */
#include "modfunctions.h"

#include <cmath>

#include "dialogservice.h"

namespace qm {

void ShowRoutineError(const QString& moduleName, const QString& routineName, int32_t number,
                      const QString& description) {
  const QString text = QStringLiteral("Error in routine : ") + routineName +
                       QStringLiteral("in module : ") + moduleName + QStringLiteral("\r\n") +
                       QStringLiteral("Error #") + QString::number(number) +
                       QStringLiteral("\r\n") + description;
  Dialogs().MessageBox(nullptr, text, kAppTitle, DlgIcon::None, DlgButtons::Ok);
}

void ShowErrorCode(const QString& text, int32_t code) {
  QString message = text;
  // -1 means there is no code to show; 0 is still printed.
  if (code != -1) message += QStringLiteral("\r\n\r\nError Code : ") + QString::number(code);
  Dialogs().MessageBox(nullptr, message, QStringLiteral("Error"), DlgIcon::Critical,
                       DlgButtons::Ok);
}

QString AnsiPtrToString(const char* address) {
  if (!address) return {};
  return QString::fromUtf8(address);
}

int64_t RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode, which is to nearest even unless changed: 2.5
  // gives 2 and 3.5 gives 4.
  return static_cast<int64_t>(std::nearbyint(value));
}

}  // namespace qm
