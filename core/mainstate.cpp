#include "mainstate.h"

namespace qm {}  // namespace qm
