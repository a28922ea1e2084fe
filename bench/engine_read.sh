#!/usr/bin/env bash
# Measures how fast the engine reads a 20-minute disc image through decoding streams, against
# `cat` of the same BIN file, and the reader's peak resident memory; then the same image read as
# the simulated drive (libcdio's image driver under libcdio-paranoia, as a physical drive is
# read), in secure and in burst mode, against the image read directly.
# Usage: bench/engine_read.sh [build folder]   (default: build/bench next to this script)
# Targets: at least half the speed of cat, under 30 MB resident.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
minutes="${BENCH_MINUTES:-20}"

cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quillmere-bench-image quillmere-bench-read >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/quillmere-bench-image" "$work" "$minutes"
bin="$work/bench.bin"
bytes=$(stat -c %s "$bin")

seconds() {  # the wall-clock seconds of a command, best of three runs
  local best=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}

cat "$bin" >/dev/null  # both runs read from the page cache
cat_s=$(seconds cat "$bin")
read_s=$(seconds env QUILLMERE_AUDIO_OUTPUT=null "$build/bench/quillmere-bench-read" "$work/bench.cue")
read_bytes=$(QUILLMERE_AUDIO_OUTPUT=null "$build/bench/quillmere-bench-read" "$work/bench.cue")
[ "$read_bytes" = "$bytes" ] || { echo "read $read_bytes bytes of $bytes" >&2; exit 1; }
rss_kb=$(QUILLMERE_AUDIO_OUTPUT=null /usr/bin/time -v "$build/bench/quillmere-bench-read" \
  "$work/bench.cue" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')

printf 'image:             %s minutes, %d bytes\n' "$minutes" "$bytes"
printf 'cat:               %.3f s\n' "$cat_s"
printf 'engine:            %.3f s (%.0f MB/s)\n' "$read_s" "$(echo "$bytes / $read_s / 1000000" | bc -l)"
printf 'speed against cat: %.2f (target at least 0.5)\n' "$(echo "$cat_s / $read_s" | bc -l)"
printf 'peak resident:     %.1f MB (target under 30)\n' "$(echo "$rss_kb / 1024" | bc -l)"

export QUILLMERE_SIMULATED_DRIVE="$work/bench.cue"
for mode in secure burst; do
  sim_s=$(seconds env QUILLMERE_AUDIO_OUTPUT=null "$build/bench/quillmere-bench-read" "$work/bench.cue" "$mode")
  sim_bytes=$(QUILLMERE_AUDIO_OUTPUT=null "$build/bench/quillmere-bench-read" "$work/bench.cue" "$mode")
  [ "$sim_bytes" = "$bytes" ] || { echo "simulated $mode read $sim_bytes bytes of $bytes" >&2; exit 1; }
  printf 'simulated %-7s  %.3f s (%.1fx the image read directly)\n' "$mode:" "$sim_s" \
    "$(echo "$sim_s / $read_s" | bc -l)"
done
