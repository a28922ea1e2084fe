// Writes a CUE/BIN disc image of audio tracks for the read benchmark.
// Usage: quillmere-bench-image <folder> <minutes> [tracks]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kSectorsPerSecond = 75;

// Writes a sector number as the cue sheet's minutes:seconds:frames, with 75 frames to a second.
// Sector 4660 gives 4660 / 4500 = 1, 62 % 60 = 2 and 4660 % 75 = 10, so 01:02:10.
std::string Msf(uint64_t sector) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u",
                static_cast<unsigned>(sector / (60 * kSectorsPerSecond)),
                static_cast<unsigned>(sector / kSectorsPerSecond % 60),
                static_cast<unsigned>(sector % kSectorsPerSecond));
  return text;
}

// Fills one sector with changing samples, so that nothing on the way can skip work on zeros.
void FillSector(std::vector<uint8_t>& sector, uint64_t index) {
  // The seed comes from the sector number alone, so a sector has the same content in every run.
  uint32_t state = static_cast<uint32_t>(index * 2654435761u + 1);
  for (size_t i = 0; i < sector.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short cycles.
    sector[i] = static_cast<uint8_t>(state >> 24);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder> <minutes> [tracks]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const uint64_t minutes = std::strtoull(argv[2], nullptr, 10);
  const uint64_t tracks = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 10;
  const uint64_t total = minutes * 60 * kSectorsPerSecond;
  // Text that is no number parses as 0 and stops here. The check also keeps the division below
  // from dividing by zero and gives each track at least one sector.
  if (tracks == 0 || total < tracks) return 2;
  std::ofstream bin(folder + "/bench.bin", std::ios::binary);
  std::ofstream cue(folder + "/bench.cue");
  cue << "FILE \"bench.bin\" BINARY\n";
  std::vector<uint8_t> sector(kSectorBytes);
  for (uint64_t t = 0; t < tracks; ++t) {
    // Multiplying before dividing spreads the remainder: with 4500 sectors, 7 tracks start at 0,
    // 642, 1285 and so on.
    const uint64_t first = total * t / tracks;
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02u AUDIO\n    INDEX 01 %s\n",
                  static_cast<unsigned>(t + 1), Msf(first).c_str());
    cue << line;
  }
  for (uint64_t s = 0; s < total; ++s) {
    FillSector(sector, s);
    bin.write(reinterpret_cast<const char*>(sector.data()), kSectorBytes);
  }
  return bin && cue ? 0 : 1;
}
