#!/usr/bin/env bash
# What the window costs while it waits: CPU percent of one core with the demo disc listed and
# stopped, minimised, and playing, the peak resident memory, and the time to the first frame.
# Runs quillmere on the real X11 platform (xcb) under Xvfb with the openbox window manager and
# software rendering, as on a machine without a GPU.
# Usage: bench/idle.sh [build folder]   (default: build/bench next to this script)
# Targets: stopped <= 1 %, minimised 0 %, playing <= 10 %, peak RSS <= 150 MB, first frame <= 1 s.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath -m "${1:-$here/../build/bench}")"
seconds="${BENCH_SECONDS:-10}"
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "idle.sh: $tool is needed (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target quillmere qm_demo_disc >"$build/idle-bench-build.log" 2>&1 || { cat "$build/idle-bench-build.log" >&2; exit 1; }

source "$here/../scripts/xsession.sh"

export QT_QPA_PLATFORM=xcb
export QUILLMERE_AUDIO_OUTPUT="${QUILLMERE_AUDIO_OUTPUT:-null}"
export QUILLMERE_DISC_IMAGES="$build/demo/Demo.cue"
# Settings of their own, so that the user's are neither read nor written.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"

# The first frame, from the start of the process, in a run of its own.
first=$(QUILLMERE_FIRST_FRAME_EXIT=1 "$build/bin/quillmere" 2>"$work/first.err" | sed -n 's/^first-frame-ms //p')

"$build/bin/quillmere" >"$work/out" 2>"$work/err" &
app=$!
pids+=($app)
window=$(xdotool search --sync --onlyvisible --pid "$app" --name '^Quillmere$' | head -1)

ticks() {  # user + system clock ticks of the program so far
  awk '{ print $14 + $15 }' "/proc/$app/stat"
}
cpu() {  # percent of one core over $seconds seconds
  local before after
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  echo "scale=1; ($after - $before) * 100 / ($(getconf CLK_TCK) * $seconds)" | bc -l
}

sleep 3  # the window settles: first frames, the list, the settings
stopped=$(cpu)

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 0.5
xdotool key --window "$window" space  # play the first track
sleep 1
playing=$(cpu)

xdotool windowminimize --sync "$window"
sleep 1
playing_minimised=$(cpu)

xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowmap --sync "$window"
sleep 0.5
xdotool key --window "$window" s  # stop
sleep 0.5
xdotool windowminimize --sync "$window"
sleep 1
minimised=$(cpu)

rss_kb=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status")
kill "$app"
wait "$app" 2>/dev/null || true

printf '%-28s %8s\n' "state" "value"
printf '%-28s %7s%%  (target <= 1)\n' "stopped, CPU" "$stopped"
printf '%-28s %7s%%  (target 0)\n' "minimised, CPU" "$minimised"
printf '%-28s %7s%%  (target <= 10)\n' "playing, CPU" "$playing"
printf '%-28s %7s%%\n' "playing minimised, CPU" "$playing_minimised"
printf '%-28s %7s MB (target <= 150)\n' "peak resident memory" "$(echo "scale=1; $rss_kb / 1024" | bc -l)"
printf '%-28s %7s ms (target <= 1000)\n' "first frame" "${first:-?}"
