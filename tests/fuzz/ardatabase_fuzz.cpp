// Fuzzes the AccurateRip disc-file reader with inputs handed over at their exact size, so that
// any read past the end trips AddressSanitizer; checks what an accepted file must look like.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ardatabase.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto copy = std::make_unique<uint8_t[]>(size ? size : 1);
  if (size) std::memcpy(copy.get(), data, size);
  const qm::verify::ArParseResult result = qm::verify::ParseArDatabase(copy.get(), size);
  if (!result.ok) {
    Require(!result.error.isEmpty() && result.entries.empty());
    return 0;
  }
  size_t bytes = 0;
  for (const auto& entry : result.entries) {
    Require(entry.trackCount >= 1 && entry.trackCount <= 99);
    Require(entry.tracks.size() == entry.trackCount);
    bytes += 13 + 9 * entry.tracks.size();
  }
  Require(bytes == size);
  qm::verify::ChecksumValues values;
  values.arV1 = size > 4 ? data[1] : 0;
  for (int number = 0; number <= 100; ++number)
    (void)qm::verify::MatchTrack(result.entries, number, values);
  return 0;
}
