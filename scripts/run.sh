#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine (as root), builds and starts the player with
# the demo disc (a generated CUE/BIN image) as an extra drive beside any real ones. Without a
# display it rips the demo disc to WAV with quillmere-rip instead, when that is built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/compiler-launcher.sh  # after setup.sh, which installs ccache
build=${QUILLMERE_BUILD_DIR:-build/release}
mkdir -p "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF \
  "${QM_LAUNCHER[@]}" -Wno-dev > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
demo="$(realpath "$build/demo/Demo.cue")"
export QUILLMERE_DISC_IMAGES="$demo${QUILLMERE_DISC_IMAGES:+:$QUILLMERE_DISC_IMAGES}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/quillmere"
fi
if [ -x "$build/bin/quillmere-rip" ]; then
  out="${QUILLMERE_RIP_DIR:-$PWD/build/demo-rip}"
  echo "No display (\$DISPLAY and \$WAYLAND_DISPLAY are empty): ripping the demo disc to WAV in $out instead."
  exec "$build/bin/quillmere-rip" rip -d "$demo" -f wav -o "$out"
fi
echo "quillmere needs a display: set DISPLAY (X11) or WAYLAND_DISPLAY, or run it under xvfb-run." >&2
echo "The demo disc is at $demo." >&2
exit 1
