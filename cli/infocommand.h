// quillmere-rip's "drives" and "info" commands.
#pragma once

#include <QString>

namespace qm::cli {

int RunDrivesCommand();
int RunInfoCommand(const QString& drive, bool json);

}  // namespace qm::cli
