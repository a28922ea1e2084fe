// quillmere-engine-info: shows what the engine sees in every CD drive, so a person can check it
// on a real drive or a disc image. Arguments: disc images to add as further drives.
#include <cmath>
#include <cstdio>
#include <string>

#include "bass.h"

namespace {

// Pairs one bit of rwflags with the label printed for it; a set bit without an entry in kFlags is
// not shown.
struct FlagName {
  DWORD bit;
  const char* name;
};

constexpr FlagName kFlags[] = {{BASS_CD_RWFLAG_READCDR, "CD-R"},
                               {BASS_CD_RWFLAG_READCDRW, "CD-RW"},
                               {BASS_CD_RWFLAG_READCDRW2, "CD-RW2"},
                               {BASS_CD_RWFLAG_READDVD, "DVD"},
                               {BASS_CD_RWFLAG_READDVDR, "DVD-R"},
                               {BASS_CD_RWFLAG_READDVDRAM, "DVD-RAM"},
                               {BASS_CD_RWFLAG_READM2F1, "Mode2Form1"},
                               {BASS_CD_RWFLAG_READM2F2, "Mode2Form2"},
                               {BASS_CD_RWFLAG_READMULTI, "Multisession"},
                               {BASS_CD_RWFLAG_READCDDA, "CD-DA"},
                               {BASS_CD_RWFLAG_READCDDASA, "CD-DA-accurate"}};

const char* YesNo(BOOL value) {
  return value ? "yes" : "no";
}

void PrintCapabilities(DWORD drive) {
  BASS_CD_INFO info{};
  info.size = sizeof info;
  // A failure ends only this section; main goes on to the door state, tracks and CD-TEXT of the
  // same drive.
  if (!BASS_CD_GetInfo(drive, &info)) {
    std::printf("  capabilities: unavailable (error %d)\n", BASS_ErrorGetCode());
    return;
  }
  std::printf("  reads:");
  for (const FlagName& f : kFlags)
    if (info.rwflags & f.bit) std::printf(" %s", f.name);
  std::printf("\n  door: can open %s, can lock %s; CD-TEXT %s; max speed %u KB/s; cache %u KB\n",
              YesNo(info.canopen), YesNo(info.canlock), YesNo(info.cdtext), info.maxspeed,
              info.cache);
}

// A track's length as the window's track list and "quillmere-rip info" show it: the seconds
// rounded to the nearest (a tie to the even neighbour), then "mm:ss", or "hh:mm:ss" from an hour
// on.
std::string Duration(DWORD bytes) {
  // CD audio takes 44100 * 2 channels * 2 bytes = 176400 bytes a second. 441000 bytes are 2.5
  // seconds and give 2, while 617400 are 3.5 and give 4. Rounding before the split makes 59.6
  // seconds "01:00" and not "00:60".
  const auto seconds = static_cast<long>(std::nearbyint(bytes / 176400.0));
  char text[32];
  // 635040000 bytes are exactly 3600 seconds and print as "01:00:00". The largest DWORD is under
  // seven hours, so the hours stay within two digits.
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600 % 100, seconds / 60 % 60,
                  seconds % 60);
  else
    std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

void PrintTracks(DWORD drive) {
  const DWORD count = BASS_CD_GetTracks(drive);
  // The failure value is the largest DWORD, so it must be caught before it serves as the loop's
  // bound.
  if (count == static_cast<DWORD>(-1)) {
    std::printf("  tracks: none (error %d)\n", BASS_ErrorGetCode());
    return;
  }
  for (DWORD t = 0; t < count; ++t) {
    const DWORD bytes = BASS_CD_GetTrackLength(drive, t);
    // One track without a length does not end the list, so a disc mixing data and audio still
    // shows its audio tracks. Indexes start at 0, printed numbers at 1.
    if (bytes == static_cast<DWORD>(-1)) {
      std::printf("  track %2u: not audio (error %d)\n", t + 1, BASS_ErrorGetCode());
      continue;
    }
    std::printf("  track %2u: %10u bytes  %s\n", t + 1, bytes, Duration(bytes).c_str());
  }
}

void PrintCdText(DWORD drive) {
  const char* block = BASS_CD_GetID(drive, BASS_CDID_TEXT);
  if (!block) {
    std::printf("  CD-TEXT: none (error %d)\n", BASS_ErrorGetCode());
    return;
  }
  std::printf("  CD-TEXT:\n");
  // The block is a run of null-terminated strings ended by an empty one. For "AB", "C" and the
  // empty string, the pointer moves 3 bytes, then 2, then stops.
  for (const char* entry = block; *entry; entry += std::string(entry).size() + 1)
    std::printf("    %s\n", entry);
}

}  // namespace

int main(int argc, char** argv) {
  // Images are added before the drives are listed, so that the loop below meets them as well.
  for (int i = 1; i < argc; ++i) BASS_CD_AddImage(argv[i]);
  DWORD drive = 0;
  // The first null description ends the list, and drive then holds the number of drives shown,
  // which the final message tests.
  for (const char* description; (description = BASS_CD_GetDriveDescription(drive)); ++drive) {
    std::printf("drive %u: %s: %s\n", drive, BASS_CD_GetDriveName(drive), description);
    PrintCapabilities(drive);
    std::printf("  door open %s, locked %s, ready %s\n", YesNo(BASS_CD_DoorIsOpen(drive)),
                YesNo(BASS_CD_DoorIsLocked(drive)), YesNo(BASS_CD_IsReady(drive)));
    if (const char* error = BASS_CD_GetDriveError(drive); error && *error)
      std::printf("  refused: %s\n", error);
    PrintTracks(drive);
    PrintCdText(drive);
  }
  if (drive == 0) std::printf("no CD drives and no disc images\n");
  return 0;
}
