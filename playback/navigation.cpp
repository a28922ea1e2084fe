/*
 * Works out the row a transport command lands on, by arithmetic alone; Player plays and selects
 * the result.
 */
#include "navigation.h"

namespace qm::playback {

int NavigationTarget(NavCommand command, int selectedRow, int rowCount) {
  if (rowCount <= 0) return 0;
  switch (command) {
    case NavCommand::Begin: return 1;
    case NavCommand::End: return rowCount;
    case NavCommand::Next:
      // Without a valid selection nothing moves: row 5 of 4 gives 0, not a wrap to 1.
      if (selectedRow < 1 || selectedRow > rowCount) return 0;
      return selectedRow == rowCount ? 1 : selectedRow + 1;
    case NavCommand::Previous:
      if (selectedRow < 1 || selectedRow > rowCount) return 0;
      return selectedRow == 1 ? rowCount : selectedRow - 1;
  }
  return 0;
}

}  // namespace qm::playback
