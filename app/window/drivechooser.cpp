/*
 * Reads and sets the drive combo box by position, for code that needs no access to the control.
 */
#include "drivechooser.h"

#include <QComboBox>

namespace qm {

DriveChooser::DriveChooser(const MainControls& controls) : m_chooser(controls.cmbCDDrives) {}

int DriveChooser::Entry() const {
  return m_chooser->currentIndex();
}

int DriveChooser::EntryCount() const {
  return m_chooser->count();
}

void DriveChooser::Choose(int entry) {
  // setCurrentIndex is silent when the index stays the same, so the signal is sent by hand.
  if (entry >= 0 && m_chooser->currentIndex() == entry)
    emit m_chooser->currentIndexChanged(entry);
  else
    m_chooser->setCurrentIndex(entry);
}

}  // namespace qm
