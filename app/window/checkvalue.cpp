#include "checkvalue.h"

#include <QCheckBox>

namespace qm {

void SetCheckValue(QCheckBox* box, int value) {
  // The poller writes the door boxes 20 times a second: an unchanged box is not redrawn.
  if (box->isTristate() && CheckValue(box) == value) return;
  box->setTristate(true);
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int CheckValue(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    case Qt::Unchecked: break;
  }
  return 0;
}

}  // namespace qm
