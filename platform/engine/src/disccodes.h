// The codes a disc may carry besides its audio: the media catalog number (UPC/EAN) and each
// track's ISRC. Images and drives hand them over as text that nothing has checked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::engine {

struct DiscCodes {
  std::string catalog;             // 13 digits, "" when the disc has none
  std::vector<std::string> isrcs;  // per track in disc order, "" where a track has none
};

// The catalog number when `text` is 13 ASCII digits that are not all zero (what a drive reports
// for none), else "".
std::string ValidCatalog(std::string_view text);
// The ISRC when `text` is one: two letters, three letters or digits and seven digits, upper
// case; "" for anything else.
std::string ValidIsrc(std::string_view text);

}  // namespace qm::engine
