// Fuzzes the CD-TEXT walk. The first input byte gives the track count (-8 to 247), the rest is
// the block, handed over with its exact size so that any read past it trips AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cdtext.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckResult(const qm::cd::CdTextResult& r, int32_t trackCount) {
  if (!r.ok) {
    Require(r.errorNumber == qm::cd::kCdTextErrNoEquals ||
            r.errorNumber == qm::cd::kCdTextErrOutOfRange ||
            r.errorNumber == qm::cd::kCdTextErrNotANumber);
    Require(!r.errorDescription.isEmpty() && r.titles.empty() && r.performers.empty());
    return;
  }
  for (const auto* table : {&r.titles, &r.performers})
    for (const auto& [number, value] : *table) Require(number >= 0 && number <= trackCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t trackCount = static_cast<int32_t>(data[0]) - 8;
  const size_t blockSize = size - 1;
  // A copy of exactly blockSize bytes: the fuzzer's own buffer may have slack behind it.
  auto block = std::make_unique<char[]>(blockSize ? blockSize : 1);
  if (blockSize) std::memcpy(block.get(), data + 1, blockSize);

  CheckResult(qm::cd::ParseCdText(block.get(), blockSize, trackCount), trackCount);

  // The program's own path: find the end within the bytes there are, then walk that much.
  const size_t extent = qm::cd::CdTextExtent(block.get(), blockSize);
  Require(extent <= blockSize);
  CheckResult(qm::cd::ParseCdText(block.get(), extent, trackCount), trackCount);
  return 0;
}
