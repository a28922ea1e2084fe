// Which row of the track list a transport command moves to.
#pragma once

namespace qm::playback {

enum class NavCommand { Begin, End, Next, Previous };

// The row (from 1) that `command` plays and selects, given the selected row (from 1, 0 when no
// row is selected) and the number of rows; 0 when the command has nothing to do. Next and
// Previous wrap around the ends of the list.
int NavigationTarget(NavCommand command, int selectedRow, int rowCount);

}  // namespace qm::playback
