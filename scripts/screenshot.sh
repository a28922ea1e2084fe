#!/usr/bin/env bash
# Takes a picture of the player's window into docs/screenshot.png (or the file given), offscreen
# with the software renderer, so that it needs no display. Builds quillmere first.
# Usage: scripts/screenshot.sh [output.png] [skin commands, separated by ";"]
#   scripts/screenshot.sh docs/tracks.png "IDC_FS_ShowExtract"
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/docs/screenshot.png}")"
commands="${2:-}"
build="${QUILLMERE_BUILD_DIR:-$root/build/release}"
# A build folder that exists keeps its own configuration.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target quillmere qm_demo_disc >"$build/screenshot-build.log" 2>&1 ||
  { cat "$build/screenshot-build.log" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen QUILLMERE_AUDIO_OUTPUT=null \
  QUILLMERE_DISC_IMAGES="$build/demo/Demo.cue" \
  QUILLMERE_SCREENSHOT="$out" QUILLMERE_SCREENSHOT_COMMANDS="$commands" \
  "$build/bin/quillmere"
