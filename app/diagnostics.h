// Start-up measurements and screenshots for the scripts in bench/ and scripts/, switched on by
// environment variables:
//   QUILLMERE_FIRST_FRAME_EXIT=1   print "first-frame-ms <n>" (time since the process started)
//                                  when the skin's first frame is on screen, then quit.
//   QUILLMERE_SCREENSHOT=<file>    save the window as an image a moment after the first frame,
//                                  then quit. QUILLMERE_SCREENSHOT_COMMANDS lists skin commands,
//                                  separated by ";", to run first.
#pragma once

namespace qm {

class frmMain;

// Call before the window is shown.
void InstallDiagnostics(frmMain& window);

}  // namespace qm
