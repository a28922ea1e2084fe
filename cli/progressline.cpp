/*
 * Redraws one status line in place on standard error and wipes it again. A flag shared by drawing
 * and clearing tells whether a line is showing, so clearing without one prints nothing.
 */
#include "progressline.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace qm::cli {

namespace {
bool g_lineShown = false;
constexpr int kBarWidth = 30;
}  // namespace

bool ProgressOnTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void DrawProgressLine(int trackNumber, double fraction, double speed) {
  if (fraction < 0) fraction = 0;
  if (fraction > 1) fraction = 1;
  // Rounds to the nearest cell: 0.25 gives 8 of 30.
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
  std::fprintf(stderr, "\rTrack %02d [%s] %3d%%  %5.1fx ", trackNumber, bar.c_str(),
               static_cast<int>(fraction * 100 + 0.5), speed);
  std::fflush(stderr);
  g_lineShown = true;
}

void ClearProgressLine() {
  if (!g_lineShown) return;
  // Sixty blanks cover the usual 55 columns drawn.
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 30, "");
  std::fflush(stderr);
  g_lineShown = false;
}

}  // namespace qm::cli
