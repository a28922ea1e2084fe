// A hold of the repair at one of its steps, for the tests that kill the program there to show
// that no moment of a repair loses the original files. Only a test sets
// QUILLMERE_TEST_REPAIR_HOLD: at the step it names, the repair says "repair held at STEP" on
// standard error and waits until its standard input ends.
#pragma once

namespace qm::cli {

inline constexpr char kRepairHoldVariable[] = "QUILLMERE_TEST_REPAIR_HOLD";

// "written" (the repaired files under their temporary names), "aside" (an original moved to
// NAME.damaged, its repaired file not yet in place), "swapped" (the repaired files in place, not
// yet checked).
void HoldRepairAt(const char* step);

}  // namespace qm::cli
