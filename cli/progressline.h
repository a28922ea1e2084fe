// Whether quillmere-rip draws its progress: only on a terminal.
#pragma once

#include <QString>

namespace qm::cli {

// True when standard error is a terminal, so a redrawn line makes sense.
bool ProgressOnTerminal();
}  // namespace qm::cli
