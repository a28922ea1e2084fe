/*
 * Small helpers: two build error texts and show them through Dialogs(), the others convert
 * strings, check box states and numbers.
 */
#include "modfunctions.h"

#include <QCheckBox>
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
  // -1 stands for "no code"; 0 is still printed.
  if (code != -1) message += QStringLiteral("\r\n\r\nError Code : ") + QString::number(code);
  Dialogs().MessageBox(nullptr, message, QStringLiteral("Error"), DlgIcon::Critical,
                       DlgButtons::Ok);
}

QString AnsiPtrToString(const char* address) {
  if (!address) return {};
  return QString::fromUtf8(address);
}

void SetCheckValue(QCheckBox* box, int value) {
  // The poller writes the door boxes 20 times a second: an unchanged box is not redrawn.
  if (box->isTristate() && CheckValue(box) == value) return;
  box->setTristate(true);
  // Any value other than 1 or 2 clears the box; CheckValue then reads back 0.
  box->setCheckState(value == 1   ? Qt::Checked
                     : value == 2 ? Qt::PartiallyChecked
                                  : Qt::Unchecked);
}

int CheckValue(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    case Qt::Unchecked: break;
  }
  return 0;
}

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4,
// where std::round would give 3 and 4. The result must fit in 64 bits.
int64_t RoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

}  // namespace qm
