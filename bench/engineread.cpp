// Reads every track of a disc image through decoding streams, as the ripper does.
// Usage: quillmere-bench-read <image.cue>; prints the bytes read.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "bass.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <image.cue>\n", argv[0]);
    return 2;
  }
  if (!BASS_Init(1, 44100, 0, nullptr, nullptr)) {
    std::fprintf(stderr, "BASS_Init failed: %d\n", BASS_ErrorGetCode());
    return 1;
  }
  const DWORD drive = BASS_CD_AddImage(argv[1]);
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
  BASS_Free();
  std::printf("%" PRIu64 "\n", total);
  return 0;
}
