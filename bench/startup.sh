#!/usr/bin/env bash
# Measures how long quillmere takes from the start of its process to the first frame of its
# window (the skin painted), and its peak resident memory, over five runs.
# Usage: bench/startup.sh [build folder]   (default: build/bench next to this script)
# Targets: first frame under 1 second, under 150 MB resident.
# Runs on the display in $DISPLAY / $WAYLAND_DISPLAY, else offscreen with the software renderer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
runs="${BENCH_RUNS:-5}"

# A build folder that exists keeps its own configuration.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target quillmere qm_demo_disc >"$build/startup-bench-build.log" 2>&1 || { cat "$build/startup-bench-build.log" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
export QUILLMERE_AUDIO_OUTPUT="${QUILLMERE_AUDIO_OUTPUT:-null}"
export QUILLMERE_FIRST_FRAME_EXIT=1
# The demo disc as a drive: the start-up lists its tracks as it would a real disc's.
export QUILLMERE_DISC_IMAGES="$build/demo/Demo.cue"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# CPU seconds (user + system) show what the run cost on a busy machine, where waiting inflates
# the wall-clock time.
printf '%-5s %16s %10s %14s\n' run first-frame-ms cpu-s peak-rss-MB
best=""
worst_rss=0
for run in $(seq 1 "$runs"); do
  /usr/bin/time -v -o "$work/time" "$build/bin/quillmere" >"$work/out" 2>"$work/err" || {
    cat "$work/err" >&2
    exit 1
  }
  ms=$(sed -n 's/^first-frame-ms //p' "$work/out")
  rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
  rss_mb=$(echo "scale=1; $rss_kb / 1024" | bc -l)
  user=$(sed -n 's/.*User time (seconds): //p' "$work/time")
  sys=$(sed -n 's/.*System time (seconds): //p' "$work/time")
  printf '%-5s %16s %10s %14s\n' "$run" "$ms" "$(echo "$user + $sys" | bc -l)" "$rss_mb"
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  if [ "$rss_kb" -gt "$worst_rss" ]; then worst_rss=$rss_kb; fi
done
echo "best first frame: ${best} ms (target < 1000); highest peak RSS: $(echo "scale=1; $worst_rss / 1024" | bc -l) MB (target < 150)"
