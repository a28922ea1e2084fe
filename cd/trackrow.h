// The engine track index that a row of the track list stands for.
#pragma once

#include <cstdint>

class QTreeWidgetItem;

namespace qm::cd {

// Each row keeps its engine track index under Qt::UserRole in column 0, so that a disc whose
// first track is data still plays and rips the track the row names. -1 for no row.
int32_t TrackIndexOfRow(const QTreeWidgetItem* row);

}  // namespace qm::cd
