// The window needs a display. Without one, Qt would end the program with abort() and several
// lines about its platform plugins; the user gets one line and status 1 instead.
#pragma once

namespace qm {

// Ends the program at once when no display is named at all (no QT_QPA_PLATFORM, DISPLAY or
// WAYLAND_DISPLAY).
void ExitUnlessDisplayNamed();

// Holds back Qt's platform messages while the application object is made; if Qt gives up on the
// display meanwhile, prints "quillmere needs a display: <why>" and ends the program with status
// 1. Once made, the held messages are passed on.
class DisplayStartGuard {
 public:
  DisplayStartGuard();
  ~DisplayStartGuard();
  DisplayStartGuard(const DisplayStartGuard&) = delete;
  DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

}  // namespace qm
