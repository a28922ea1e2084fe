// Track lists as the command line takes them: "all", or numbers and ranges like 1,3-5.
#pragma once

#include <QString>
#include <optional>
#include <set>

namespace qm::cli {

// The track numbers named, or nothing when the text is not a valid list. "all" gives an empty
// set that stands for every track.
std::optional<std::set<int>> ParseTrackSpec(const QString& spec, bool* all);

}  // namespace qm::cli
