// Moving through the track list: which row each command plays.
#include "navigation.h"

#include <gtest/gtest.h>

namespace qm::playback {
namespace {

TEST(NavigationTarget, FollowsTheTableWithWrapAround) {
  struct Case {
    NavCommand command;
    int selected;
    int rows;
    int target;
  };
  const Case cases[] = {
      {NavCommand::Next, 3, 3, 1},
      {NavCommand::Next, 1, 3, 2},
      {NavCommand::Next, 2, 3, 3},
      {NavCommand::Previous, 1, 3, 3},
      {NavCommand::Previous, 3, 3, 2},
      {NavCommand::Previous, 2, 3, 1},
      {NavCommand::Begin, 2, 3, 1},
      {NavCommand::End, 1, 3, 3},
      {NavCommand::Next, 5, 5, 1},
      {NavCommand::Next, 2, 5, 3},
      // One row: every command stays on it.
      {NavCommand::Next, 1, 1, 1},
      {NavCommand::Previous, 1, 1, 1},
      {NavCommand::Begin, 1, 1, 1},
      {NavCommand::End, 1, 1, 1},
      // Begin and End need no selection; Next and Previous do.
      {NavCommand::Begin, 0, 4, 1},
      {NavCommand::End, 0, 4, 4},
      {NavCommand::Next, 0, 4, 0},
      {NavCommand::Previous, 0, 4, 0},
      // An empty list does nothing.
      {NavCommand::Begin, 0, 0, 0},
      {NavCommand::End, 0, 0, 0},
      {NavCommand::Next, 0, 0, 0},
      {NavCommand::Previous, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NavigationTarget(c.command, c.selected, c.rows), c.target)
        << "command " << static_cast<int>(c.command) << " selected " << c.selected << " of "
        << c.rows;
}

}  // namespace
}  // namespace qm::playback
