// The progress line on a terminal: track, bar, percent and speed as a multiple of real time.
#pragma once

#include <QString>

namespace qm::cli {

// True when standard error is a terminal, so a redrawn line makes sense.
bool ProgressOnTerminal();
// Redraws the line; fraction 0..1, speed in multiples of real time.
void DrawProgressLine(int trackNumber, double fraction, double speed);
// Removes a drawn line, so that other output starts on a clean line.
void ClearProgressLine();

}  // namespace qm::cli
