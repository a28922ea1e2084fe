/*
 * Converts between a track list's rows, their engine track indexes and their titles, using data
 * each row holds in column 0; titles are found through the same index mapping rather than by
 * position.
 */
#include "trackrow.h"

#include <QTreeWidget>

namespace qm::cd {

int32_t TrackIndexOfRow(const QTreeWidgetItem* row) {
  if (!row) return -1;
  bool ok = false;
  const int index = row->data(0, Qt::UserRole).toInt(&ok);
  return ok ? index : -1;
}

int32_t TrackIndexAt(const QTreeWidget* list, int position) {
  const QTreeWidgetItem* row = list->topLevelItem(position);
  // Tested first, because the fallback below would give this row its position: a negative index
  // counts there as none.
  if (row && row->data(0, kHiddenTrackRole).toBool()) return kHiddenTrackIndex;
  const int32_t index = TrackIndexOfRow(row);
  return index >= 0 ? index : position;
}

void SetRowTitle(QTreeWidgetItem* row, const QString& title) {
  row->setText(kTitleColumn, title);
  row->setToolTip(kTitleColumn, title);
  row->setData(0, kTrackTitleRole, title);
}

int SelectedRow(const QTreeWidget* list) {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return 0;
  return list->indexOfTopLevelItem(selected.first()) + 1;
}

void SelectRow(QTreeWidget* list, int row) {
  // Row 0, which SelectedRow gives for no selection, becomes position -1; no item lies there, so
  // the selection stays as it is.
  QTreeWidgetItem* item = list->topLevelItem(row - 1);
  if (!item) return;
  list->setCurrentItem(item);
  item->setSelected(true);
}

QString TrackTitle(const QTreeWidget* list, int32_t track) {
  for (int position = 0; position < list->topLevelItemCount(); ++position) {
    if (TrackIndexAt(list, position) == track)
      return list->topLevelItem(position)->data(0, kTrackTitleRole).toString();
  }
  return {};
}

}  // namespace qm::cd
