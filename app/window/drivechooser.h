// The drive chooser of the "CD Drive" panel, as the settings see it: a position among its
// entries. Choosing an entry runs the drive panel's selection behaviour.
#pragma once

#include "maincontrols.h"

namespace qm {

class DriveChooser {
 public:
  // The chooser must outlive this object.
  explicit DriveChooser(const MainControls& controls);

  // The chosen entry, -1 for none; the number of entries.
  int Entry() const;
  int EntryCount() const;
  // Chooses `entry` (-1: none; otherwise it must be an entry). The selection behaviour runs
  // even when the entry is already the chosen one.
  void Choose(int entry);

 private:
  QComboBox* m_chooser;
};

}  // namespace qm
