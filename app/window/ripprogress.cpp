#include "ripprogress.h"

namespace qm {

QPointer<QProgressBar> RipProgressBar;

}  // namespace qm
