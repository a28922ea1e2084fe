#include "nrgfixture.h"

#include <cstring>

namespace qm::test {
namespace {

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kLeadInSectors = 150;

void Be(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Id(std::vector<uint8_t>& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}

// A CUEX entry: control/address, track, index, a zero byte, a big-endian sector address.
void CueEntry(std::vector<uint8_t>& out, uint8_t track, uint8_t index, int32_t lsn) {
  out.insert(out.end(), {0x01, track, index, 0});
  Be(out, static_cast<uint32_t>(lsn), 4);
}

}  // namespace

std::vector<uint8_t> NrgImage(const std::vector<uint32_t>& sectors,
                              const std::vector<uint8_t>& audio) {
  std::vector<uint8_t> image;
  if (audio.empty()) {
    image.resize(16);
  } else {
    image.resize(size_t{kLeadInSectors} * kSectorBytes);
    image.insert(image.end(), audio.begin(), audio.end());
  }
  const uint64_t chunksAt = image.size();
  const auto count = static_cast<uint8_t>(sectors.size());

  std::vector<uint8_t> cues;
  CueEntry(cues, 0, 0, -150);
  int32_t lsn = 0;
  for (uint8_t t = 1; t <= count; ++t) {
    CueEntry(cues, t, 0, t == 1 ? -150 : lsn);
    CueEntry(cues, t, 1, lsn);
    lsn += static_cast<int32_t>(sectors[t - 1]);
  }
  CueEntry(cues, 0xAA, 1, lsn);
  Id(image, "CUEX");
  Be(image, cues.size(), 4);
  image.insert(image.end(), cues.begin(), cues.end());

  // DAOX: a 22-byte header (its own size little-endian, the catalog number, mode, first and last
  // track), then 42 bytes per track (ISRC, sector size, mode 7 = audio, two bytes, then the
  // offsets of INDEX 00, INDEX 01 and the track's end).
  std::vector<uint8_t> dao;
  const uint32_t daoBytes = 22 + 42 * count;
  for (int i = 0; i < 4; ++i) dao.push_back(static_cast<uint8_t>(daoBytes >> (8 * i)));
  dao.resize(dao.size() + 13 + 3, 0);
  dao.push_back(1);
  dao.push_back(count);
  uint64_t offset = uint64_t{kLeadInSectors} * kSectorBytes;
  for (uint8_t t = 1; t <= count; ++t) {
    dao.resize(dao.size() + 12, 0);
    Be(dao, kSectorBytes, 2);
    dao.insert(dao.end(), {7, 0, 0, 1});
    const uint64_t end = offset + uint64_t{sectors[t - 1]} * kSectorBytes;
    Be(dao, offset, 8);
    Be(dao, offset, 8);
    Be(dao, end, 8);
    offset = end;
  }
  Id(image, "DAOX");
  Be(image, dao.size(), 4);
  image.insert(image.end(), dao.begin(), dao.end());

  Id(image, "SINF");
  Be(image, 4, 4);
  Be(image, 1, 4);
  Id(image, "MTYP");
  Be(image, 4, 4);
  Be(image, 1, 4);
  Id(image, "END!");
  Be(image, 0, 4);

  Id(image, "NER5");
  Be(image, chunksAt, 8);
  return image;
}

}  // namespace qm::test
