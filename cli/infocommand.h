// quillmere-rip's "drives" and "info" commands.
#pragma once

#include <QString>

#include "disclookup.h"

namespace qm::cli {

int RunDrivesCommand();
int RunInfoCommand(const QString& drive, bool json, const LookupRequest& lookup);

}  // namespace qm::cli
