// A check of an NRG image's footer and chunks before libcdio reads them: libcdio trusts every
// size and count in them, and a single changed byte can make it write outside its buffers.
#pragma once

#include <string>

namespace qm::engine {

// True when the NRG image at `path` (already known to be a regular file) has a footer and chunks
// that libcdio reads safely; false with the reason otherwise.
bool CheckNrgImage(const std::string& path, std::string* why);

}  // namespace qm::engine
