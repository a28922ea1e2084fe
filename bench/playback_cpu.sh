#!/usr/bin/env bash
# Measures the CPU cost of the player and the position poller: one minute of playback through
# the silent real-time output, and the idle poller (no disc, 50 ms ticks).
# Usage: bench/playback_cpu.sh [build folder]   (default: build/bench next to this script)
# Targets: playback under 2% of one core on average, the idle poller under 1%.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
seconds="${BENCH_SECONDS:-60}"

cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quillmere-bench-image quillmere-bench-playback >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/quillmere-bench-image" "$work" 1 1 >/dev/null

export QT_QPA_PLATFORM=offscreen QUILLMERE_AUDIO_OUTPUT=null QUILLMERE_DISC_IMAGES=

percent() {  # cpu seconds and wall seconds -> percent of one core
  echo "100 * $1 / $2" | bc -l
}

run() {  # mode and arguments; prints the measured and the whole-process figures
  local timing out
  timing="$work/time.txt"
  out=$(/usr/bin/time -f '%U %S %e' -o "$timing" "$build/bench/quillmere-bench-playback" "$@")
  read -r cpu wall <<<"$out"
  read -r user sys elapsed <"$timing"
  printf '%-9s %6.2f%% of one core (%.2f s CPU in %.1f s); whole process with start-up: %.2f%%\n' \
    "$1:" "$(percent "$cpu" "$wall")" "$cpu" "$wall" "$(percent "($user + $sys)" "$elapsed")"
}

run play "$work/bench.cue" "$seconds"
echo "           target: under 2%"
run idle "$seconds"
echo "           target: under 1%"
