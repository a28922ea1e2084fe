// Reads every track of a disc image through decoding streams, as the ripper does.
// Usage: quillmere-bench-read <image.cue> [secure|burst]; prints the bytes read. With a read mode,
// the disc is read from the simulated drive (QUILLMERE_SIMULATED_DRIVE names the image), held
// for the whole disc as a rip holds it: the physical drive's path through libcdio-paranoia.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bass.h"

namespace {

// The simulated drive, or (DWORD)-1.
DWORD SimulatedDrive() {
  for (DWORD d = 0; const char* description = BASS_CD_GetDriveDescription(d); ++d)
    if (std::strcmp(description, "QUILLMRE SIMULATED") == 0) return d;
  return static_cast<DWORD>(-1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <image.cue> [secure|burst]\n", argv[0]);
    return 2;
  }
  if (!BASS_Init(1, 44100, 0, nullptr, nullptr)) {
    std::fprintf(stderr, "BASS_Init failed: %d\n", BASS_ErrorGetCode());
    return 1;
  }
  const std::string mode = argc == 3 ? argv[2] : "";
  const DWORD drive = mode.empty() ? BASS_CD_AddImage(argv[1]) : SimulatedDrive();
  if (!mode.empty() &&
      (!BASS_CD_SetReadMode(drive, mode == "burst" ? BASS_CD_READ_BURST : BASS_CD_READ_SECURE) ||
       !BASS_CD_HoldDrive(drive, TRUE))) {
    std::fprintf(stderr, "no simulated drive for %s: %d\n", argv[1], BASS_ErrorGetCode());
    return 1;
  }
  const DWORD tracks = BASS_CD_GetTracks(drive);
  if (tracks == static_cast<DWORD>(-1)) {
    std::fprintf(stderr, "cannot read %s: %d\n", argv[1], BASS_ErrorGetCode());
    return 1;
  }
  std::vector<char> buffer(20000);  // the WAV ripper's block
  uint64_t total = 0;
  for (DWORD track = 0; track < tracks; ++track) {
    const HSTREAM stream = BASS_CD_StreamCreate(drive, track, 0x240000);
    if (!stream) continue;
    while (BASS_ChannelIsActive(stream) != BASS_ACTIVE_STOPPED) {
      const DWORD got = BASS_ChannelGetData(stream, buffer.data(), 20000);
      if (got == static_cast<DWORD>(-1)) {
        std::fprintf(stderr, "read error %d in track %u\n", BASS_ErrorGetCode(), track);
        return 1;
      }
      total += got;
    }
    BASS_StreamFree(stream);
  }
  if (!mode.empty()) BASS_CD_HoldDrive(drive, FALSE);
  BASS_Free();
  std::printf("%" PRIu64 "\n", total);
  return 0;
}
