// quillmere-rip check-log: whether rip logs are as the rip wrote them.
#pragma once

#include <string>
#include <vector>

namespace qm::cli {

// Prints one line per log on standard output; 0 when every log's checksum holds, else 1.
int RunCheckLogCommand(const std::vector<std::string>& files);

}  // namespace qm::cli
