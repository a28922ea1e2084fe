/*
 * Finds the footer in the last bytes of a disc image, loads everything from the offset it names to
 * the end of the file, and walks the chunks there, refusing the image at the first size, count or
 * address that does not fit. CheckNrgImage locates and loads that area, and ChunkCheck walks it
 * and picks the test for each chunk by its id. The track count links the tests: the track list
 * sets it, and the disc-at-once chunk is measured against the count known so far.
 */
#include "nrgcheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imagefile.h"

namespace qm::engine {
namespace {

// libcdio reads at most this much from the footer's start to the end of the file.
constexpr uint64_t kMaxFooterBytes = 4096;
constexpr uint32_t kMaxTracks = 99;

uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint64_t Be64(const uint8_t* p) {
  return uint64_t{Be32(p)} << 32 | Be32(p + 4);
}

bool IsId(const uint8_t* p, const char* id) {
  return std::memcmp(p, id, 4) == 0;
}

// Returns false so that a check can set the reason and give up in one statement.
bool Fail(std::string* why, const std::string& reason) {
  *why = "damaged NRG image: " + reason;
  return false;
}

// The chunks from the footer's start on, as libcdio walks them.
class ChunkCheck {
 public:
  // Keeps a reference to the area, which must outlive this object.
  ChunkCheck(const std::vector<uint8_t>& area, uint64_t fileSize)
      : m_area(area), m_fileSize(fileSize) {}

  bool Run(std::string* why) {
    size_t pos = 0;
    for (;;) {
      // A chunk is a 4-byte id, a 4-byte big-endian length and then its data. This test also keeps
      // the subtraction below from going under zero.
      if (pos + 8 > m_area.size()) return Fail(why, "the chunk list has no END! chunk");
      const uint8_t* chunk = m_area.data() + pos;
      const uint32_t length = Be32(chunk + 4);
      if (length > m_area.size() - pos - 8)
        return Fail(why, "chunk " + Name(chunk) + " runs past the end of the file");
      const uint8_t* data = chunk + 8;
      // The length of END! itself has been tested against the area by now, but its data is not
      // looked at.
      if (IsId(chunk, "END!")) break;
      if (!CheckChunk(chunk, data, length, why)) return false;
      // The length excludes the header: a SINF chunk of length 4 moves the position by 12.
      pos += 8 + length;
    }
    if (m_tracks == 0) return Fail(why, "no track list (CUEX, CUES, ETNF or ETN2 chunk)");
    return true;
  }

 private:
  // Ids come straight from the file, so bytes outside printable ASCII become '?' before they reach
  // a message.
  static std::string Name(const uint8_t* id) {
    std::string name;
    for (int i = 0; i < 4; ++i) name += (id[i] >= 0x20 && id[i] < 0x7F) ? char(id[i]) : '?';
    return name;
  }

  bool CheckChunk(const uint8_t* id, const uint8_t* data, uint32_t length, std::string* why) {
    const std::string name = Name(id);
    if (name == "CUEX" || name == "CUES") return CheckCues(name == "CUEX", data, length, why);
    if (name == "ETNF" || name == "ETN2") return CheckEtn(name == "ETN2", data, length, why);
    if (name == "DAOX" || name == "DAOI") return CheckDao(name == "DAOX", length, why);
    if (name == "SINF" || name == "MTYP") {
      if (length != 4) return Fail(why, name + " chunk is not 4 bytes long");
      return true;
    }
    if (name == "CDTX") {
      if (length % 18 != 0) return Fail(why, "CD-TEXT chunk is not made of 18-byte packs");
      return true;
    }
    // Reached when the walk runs into the footer because END! is absent. A NER5 footer with an
    // offset below 4 GiB has zeros where a chunk has its length, so it looks like an empty chunk.
    if (name == "NERO" || name == "NER5") return Fail(why, "a footer inside the chunk list");
    return true;  // libcdio skips chunks it does not know
  }

  // Refusing a count of zero lets m_tracks == 0 mean that no track list has been seen yet.
  bool AddTracks(uint64_t count, std::string* why) {
    if (m_tracks != 0) return Fail(why, "more than one track list");
    if (count == 0 || count > kMaxTracks)
      return Fail(why, "a track list of " + std::to_string(count) + " tracks");
    m_tracks = static_cast<uint32_t>(count);
    return true;
  }

  // Entries of 8 bytes: type, track, address kind and control, a byte, a big-endian address.
  bool CheckCues(bool cuex, const uint8_t* data, uint32_t length, std::string* why) {
    // The smallest list has four entries, 32 bytes: one before the track, two for the track and
    // one after it.
    if (length % 8 != 0 || length / 8 < 4 || (length / 8) % 2 != 0)
      return Fail(why, "track list entries do not come in pairs");
    const uint32_t entries = length / 8;
    if (cuex) {
      // Addresses are signed: -150 is stored as 0xFFFFFF6A.
      if (static_cast<int32_t>(Be32(data + 4)) != -150)
        return Fail(why, "the first track list entry is not the lead-in");
      // Compares a track's start with the entry after it, which must belong to another track and
      // lie further on. With 6 entries the pairs are 2-3 and 4-5, giving (6 - 2) / 2 = 2 tracks.
      // The even entry count keeps e + 8 inside the data.
      for (uint32_t i = 2; i < entries; i += 2) {
        const uint8_t* e = data + 8 * i;
        if ((e[2] >> 4) > 1) return Fail(why, "unknown address kind in the track list");
        if (e[1] == e[9]) return Fail(why, "track list entries out of order");
        const auto start = static_cast<int32_t>(Be32(e + 4));
        const auto next = static_cast<int32_t>(Be32(e + 12));
        if (start < -150 || next <= start) return Fail(why, "a track with no sectors");
      }
      return AddTracks((entries - 2) / 2, why);
    }
    // Here the pairs hold two entries of the same track, and the first and last entries stand
    // alone. With 6 entries the pairs are 1-2 and 3-4, and (6 - 1) / 2 rounds down to 2 tracks.
    for (uint32_t i = 1; i + 1 < entries; i += 2) {
      const uint8_t* e = data + 8 * i;
      if (e[1] != e[9]) return Fail(why, "track list entries out of order");
    }
    return AddTracks((entries - 1) / 2, why);
  }

  bool CheckEtn(bool wide, const uint8_t* data, uint32_t length, std::string* why) {
    const uint32_t size = wide ? 32 : 20;
    if (length % size != 0) return Fail(why, "track list entries of the wrong size");
    const uint32_t entries = length / size;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = data + size * i;
      const uint64_t start = wide ? Be64(e) : Be32(e);
      const uint64_t bytes = wide ? Be64(e + 8) : Be32(e + 4);
      const uint32_t mode = Be32(e + (wide ? 16 : 8));
      const uint32_t startLsn = Be32(e + (wide ? 20 : 12));
      // Sector size for the mode; zero marks a mode that is refused, which includes 6 and 0x20 in
      // the wide form.
      uint32_t block = 0;
      switch (mode) {
        case 0:
        case 2: block = 2048; break;
        case 3: block = 2336; break;
        case 6:
        case 0x20: block = wide ? 0 : 2336; break;
        case 7: block = 2352; break;
        default: break;
      }
      if (block == 0) return Fail(why, "a track of unknown mode " + std::to_string(mode));
      // The file offset must equal the start sector times the sector size: sector 300 at 2352
      // bytes has to start at 705600. The product is taken in 64 bits so that it cannot wrap.
      if (bytes % block != 0 || uint64_t{startLsn} * block != start)
        return Fail(why, "a track whose start or length is not in whole sectors");
      // The length is compared with what is left after the start, because start + bytes could
      // overflow with 64-bit fields.
      if (start > m_fileSize || bytes > m_fileSize - start)
        return Fail(why, "a track that lies outside the file");
    }
    return AddTracks(entries, why);
  }

  // A 22-byte header, then one entry per track (42 bytes in DAOX, 30 in DAOI). libcdio reads
  // the first entry even when the track list has none.
  bool CheckDao(bool wide, uint32_t length, std::string* why) {
    const uint64_t entry = wide ? 42 : 30;
    // With 3 tracks a DAOX chunk needs at least 22 + 42 * 3 = 148 bytes; a longer one is accepted.
    if (length < 22 + entry * std::max<uint32_t>(m_tracks, 1))
      return Fail(why, "the disc-at-once chunk is shorter than its track list");
    return true;
  }

  const std::vector<uint8_t>& m_area;
  uint64_t m_fileSize;
  uint32_t m_tracks = 0;
};

}  // namespace

bool CheckNrgImage(const std::string& path, std::string* why) {
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) return false;
  // Zeroed, so a failed fstat leaves a size of 0 and the image is refused as too short.
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<uint64_t>(st.st_size);
  bool ok = false;
  uint8_t tail[12];
  // The size is tested first, since size - 12 would wrap for a shorter file.
  if (size < 12 || ::pread(fd, tail, 12, static_cast<off_t>(size - 12)) != 12) {
    Fail(why, "too short for an NRG footer");
  } else {
    uint64_t start = 0;
    bool found = true;
    // The older footer is the last 8 bytes, an id and a 32-bit offset; the newer one fills all 12,
    // with a 64-bit offset.
    if (IsId(tail + 4, "NERO"))
      start = Be32(tail + 8);
    else if (IsId(tail, "NER5"))
      start = Be64(tail + 4);
    else
      found = false;
    if (!found) {
      Fail(why, "no NRG footer at the end of the file");
    } else if (start >= size - 12 || size - start > kMaxFooterBytes) {
      Fail(why, "the footer points outside the file");
    } else {
      // The tests above keep this between 13 and 4096 bytes, whatever offset the file gives.
      std::vector<uint8_t> area(size - start);
      if (::pread(fd, area.data(), area.size(), static_cast<off_t>(start)) !=
          static_cast<ssize_t>(area.size()))
        Fail(why, "cannot read the footer");
      else
        ok = ChunkCheck(area, size).Run(why);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace qm::engine
