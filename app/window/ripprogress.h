// The ripping dialog's progress bar, for the position poller.
#pragma once

#include <QPointer>
#include <QProgressBar>

namespace qm {

// The bar while the ripping dialog exists; the position poller moves it.
extern QPointer<QProgressBar> RipProgressBar;

}  // namespace qm
