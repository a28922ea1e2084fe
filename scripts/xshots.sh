#!/usr/bin/env bash
# Pictures of the player as a user sees it, under Xvfb with the openbox window manager and the
# real X11 platform: each panel, a message box, the ripping dialog and the folder chooser, with
# the demo disc as the drive. Writes PNG files into the folder given (default: build/xshots).
# Usage: scripts/xshots.sh [output folder] [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/build/xshots}")"
build="$(realpath -m "${2:-${QUILLMERE_BUILD_DIR:-$root/build/release}}")"
for tool in Xvfb openbox xdotool scrot; do
  command -v "$tool" >/dev/null || { echo "xshots.sh: $tool is needed (scripts/setup.sh installs it)" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target quillmere qm_demo_disc >"$build/xshots-build.log" 2>&1 ||
  { cat "$build/xshots-build.log" >&2; exit 1; }
mkdir -p "$out"

source "$root/scripts/xsession.sh"

export QT_QPA_PLATFORM=xcb QUILLMERE_AUDIO_OUTPUT=null
export QUILLMERE_DISC_IMAGES="$build/demo/Demo.cue"
# A home of its own: the settings and the rips stay in the scratch folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME"
"$build/bin/quillmere" >"$work/out" 2>"$work/err" &
app=$!
pids+=($app)
window=$(xdotool search --sync --onlyvisible --pid "$app" --name '^Quillmere$' | head -1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y of the window

click() {  # a left click at (x, y) of the window
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
  sleep "${3:-0.6}"
}
window_shot() {  # the main window alone
  scrot -o -a "$X,$Y,700,603" "$out/$1.png"
}
screen_shot() {  # the whole screen, for dialogs over the window
  scrot -o "$out/$1.png"
}

window_shot home
click 90 250; window_shot tracks
click 90 298; window_shot drive
click 90 346; window_shot format
click 90 394; window_shot folder
# The Browse button opens the folder chooser (modal): the picture, then Escape.
click 627 244 1.5; screen_shot folder-chooser
xdotool key Escape; sleep 0.5
# Rip with nothing ticked: the warning box.
click 90 250
click 616 570 1.0; screen_shot message-box
xdotool key Return; sleep 0.5
# Play the second track: double-click its row.
xdotool mousemove "$((X + 300))" "$((Y + 408))" click --repeat 2 --delay 80 1; sleep 2.5
window_shot playing
# Tick two tracks and rip them: the ripping dialog.
click 206 388 0.3; click 206 408 0.3
click 616 570 1.2; screen_shot rip-dialog
sleep 6; screen_shot rip-completed
xdotool key Return; sleep 0.5
echo "pictures in $out:"; ls "$out"
