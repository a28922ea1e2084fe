/*
 * Reads the index stored in a row; data that is no integer gives -1 too.
 */
#include "trackrow.h"

#include <QTreeWidgetItem>

namespace qm::cd {

int32_t TrackIndexOfRow(const QTreeWidgetItem* row) {
  if (!row) return -1;
  bool ok = false;
  const int index = row->data(0, Qt::UserRole).toInt(&ok);
  return ok ? index : -1;
}

}  // namespace qm::cd
