#include "drivecaps.h"

#include <algorithm>

#include "bass.h"

namespace qm::engine {
namespace {

constexpr uint8_t kCapabilitiesPage = 0x2A;
constexpr size_t kModeHeaderBytes = 8;
// The BASS_CD_RWFLAG_ bits that the page's bytes 2 to 5 carry.
constexpr uint32_t kPageReadBits =
    BASS_CD_RWFLAG_READCDR | BASS_CD_RWFLAG_READCDRW | BASS_CD_RWFLAG_READCDRW2 |
    BASS_CD_RWFLAG_READDVD | BASS_CD_RWFLAG_READDVDR | BASS_CD_RWFLAG_READDVDRAM |
    BASS_CD_RWFLAG_READM2F1 | BASS_CD_RWFLAG_READM2F2 | BASS_CD_RWFLAG_READMULTI |
    BASS_CD_RWFLAG_READCDDA | BASS_CD_RWFLAG_READCDDASA;

uint32_t Be16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

}  // namespace

std::optional<PageCapabilities> ParseCapabilitiesPage(const uint8_t* data, size_t size) {
  if (size < kModeHeaderBytes) return std::nullopt;
  // The mode data length counts the bytes after its own two.
  const size_t total = std::min(size, size_t{Be16(data)} + 2);
  const size_t pageStart = kModeHeaderBytes + Be16(data + 6);
  if (total < pageStart + 8) return std::nullopt;
  const uint8_t* page = data + pageStart;
  if ((page[0] & 0x3F) != kCapabilitiesPage) return std::nullopt;
  const size_t pageBytes = std::min(total - pageStart, size_t{page[1]} + 2);
  if (pageBytes < 8) return std::nullopt;
  PageCapabilities caps;
  // Bytes 2 to 5 read as one little-endian word line up with the RWFLAG bits (byte 3 holds
  // the write bits, which the flags do not use).
  const uint32_t word =
      page[2] | page[3] << 8 | page[4] << 16 | static_cast<uint32_t>(page[5]) << 24;
  caps.rwflags = word & kPageReadBits;
  caps.canLock = page[6] & 0x01;
  caps.canEject = page[6] & 0x08;
  if (pageBytes >= 10) caps.maxSpeed = Be16(page + 8);
  if (pageBytes >= 14) caps.cacheKb = Be16(page + 12);
  // Newer drives leave the obsolete maximum at 0; the current read speed is the best left.
  if (caps.maxSpeed == 0 && pageBytes >= 16) caps.maxSpeed = Be16(page + 14);
  return caps;
}

uint32_t RwFlagsFromCdio(cdio_drive_read_cap_t read, cdio_drive_misc_cap_t misc) {
  if (read & (CDIO_DRIVE_CAP_ERROR | CDIO_DRIVE_CAP_UNKNOWN)) return 0;
  static constexpr struct {
    uint32_t cdio;
    uint32_t flag;
  } kReadMap[] = {{CDIO_DRIVE_CAP_READ_CD_R, BASS_CD_RWFLAG_READCDR},
                  {CDIO_DRIVE_CAP_READ_CD_RW, BASS_CD_RWFLAG_READCDRW},
                  {CDIO_DRIVE_CAP_READ_DVD_ROM, BASS_CD_RWFLAG_READDVD},
                  {CDIO_DRIVE_CAP_READ_DVD_R, BASS_CD_RWFLAG_READDVDR},
                  {CDIO_DRIVE_CAP_READ_DVD_RAM, BASS_CD_RWFLAG_READDVDRAM},
                  {CDIO_DRIVE_CAP_READ_MODE2_FORM1, BASS_CD_RWFLAG_READM2F1},
                  {CDIO_DRIVE_CAP_READ_MODE2_FORM2, BASS_CD_RWFLAG_READM2F2},
                  {CDIO_DRIVE_CAP_READ_CD_DA, BASS_CD_RWFLAG_READCDDA}};
  uint32_t flags = 0;
  for (const auto& m : kReadMap)
    if (read & m.cdio) flags |= m.flag;
  if (!(misc & (CDIO_DRIVE_CAP_ERROR | CDIO_DRIVE_CAP_UNKNOWN)) &&
      (misc & CDIO_DRIVE_CAP_MISC_MULTI_SESSION))
    flags |= BASS_CD_RWFLAG_READMULTI;
  return flags;
}

}  // namespace qm::engine
