// What a physical drive can do, from libcdio's capability bits and MMC mode page 0x2A.
#pragma once

#include <cdio/cdio.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qm::engine {

struct PageCapabilities {
  uint32_t rwflags = 0;  // bytes 2 to 5 of the page, in BASS_CD_RWFLAG_ layout
  bool canLock = false;
  bool canEject = false;
  uint32_t maxSpeed = 0;  // KB/s
  uint32_t cacheKb = 0;
};

// Parses a MODE SENSE(10) answer holding page 0x2A (8-byte header, block descriptors, page).
// Nothing when the answer is too short or holds another page.
std::optional<PageCapabilities> ParseCapabilitiesPage(const uint8_t* data, size_t size);

// Maps libcdio's read and misc capability bits onto BASS_CD_RWFLAG_ bits.
uint32_t RwFlagsFromCdio(cdio_drive_read_cap_t read, cdio_drive_misc_cap_t misc);

}  // namespace qm::engine
