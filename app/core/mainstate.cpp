/*
 * Defines the shared ripping flag, false at first, and a progress bar pointer that turns null once
 * the bar is destroyed.
 */
#include "mainstate.h"

#include "skinengine.h"

namespace qm {

bool RippingActive = false;
QPointer<QProgressBar> RipProgressBar;

MainState::MainState() = default;
MainState::~MainState() = default;

}  // namespace qm
