// Feeds the loudness meter a raw CD audio file in the blocks a rip reads, for bench/loudness.sh.
// Usage: quillmere-bench-loudness <file.raw>   prints the integrated loudness and true peak
#include <cstdio>
#include <fstream>
#include <vector>

#include "gains.h"
#include "loudnessmeter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.raw>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  qm::loudness::TrackMeter meter;
  std::vector<char> block(2352 * 27);  // what one read of the ripping session brings
  while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0)
    meter.Feed(block.data(), size_t(in.gcount()));
  const auto result = meter.Result();
  std::printf("%s\n", result ? qm::loudness::LogText(*result).c_str() : "no loudness (silence)");
  return 0;
}
