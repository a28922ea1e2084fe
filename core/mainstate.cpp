#include "mainstate.h"

namespace qm {

bool RippingActive = false;

}  // namespace qm
