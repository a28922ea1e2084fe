// Which row of the track list a transport command moves to, and the rows' track indexes.
#pragma once

#include <cstdint>

#include "trackrow.h"

class QTreeWidget;

namespace qm::playback {

enum class NavCommand { Begin, End, Next, Previous };

// The row (from 1) that `command` plays and selects, given the selected row (from 1, 0 when no
// row is selected) and the number of rows; 0 when the command has nothing to do. Next and
// Previous wrap around the ends of the list.
int NavigationTarget(NavCommand command, int selectedRow, int rowCount);

// The selected row of the list (from 1, 0 for none), and the selection of a row.
using cd::SelectedRow;
using cd::SelectRow;

// The engine track index that row `row` (from 1) plays: the index the row carries under
// Qt::UserRole, or row - 1 for a row that carries none.
int32_t TrackIndexOfRow(const QTreeWidget* list, int row);

}  // namespace qm::playback
