#!/usr/bin/env bash
# The loudness meter's cost beside the FLAC encoder's, on one generated 10-minute track (the
# music-like audio of bench/encoders.sh) from the page cache, in the ripping session's block size:
# the meter alone against flac -5 (its CPU cost), and the program's FLAC encoder on a thread of its
# own without and with the meter on another thread beside it (what a rip's time becomes).
# Target: with the meter, at most 1.05 times the time without.
# Usage: bench/loudness.sh [build folder]   (default: build/bench next to this script)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
minutes="${BENCH_MINUTES:-10}"
runs="${BENCH_RUNS:-3}"

cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quillmere-bench-loudness quillmere-bench-encoders >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/quillmere-bench-encoders" image "$work" $((minutes * 60))
raw="$work/bench.bin"  # the image's one track: raw 16-bit little-endian stereo

seconds() {  # the wall-clock seconds of a command, best of $runs runs
  local best=""
  for _ in $(seq "$runs"); do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}

bench="$build/bench/quillmere-bench-loudness"
cat "$raw" >/dev/null
meter=$(seconds "$bench" meter "$raw")
alone=$(seconds "$bench" flac "$raw" "$work/alone.flac")
both=$(seconds "$bench" both "$raw" "$work/both.flac")
flac=$(seconds flac -5 -f -s --force-raw-format --endian=little --sign=signed --channels=2 \
  --bps=16 --sample-rate=44100 -o "$work/direct.flac" "$raw")
printf 'track:        %s minutes (%s)\n' "$minutes" "$("$bench" meter "$raw")"
printf 'meter alone:  %.2f s   flac -5: %.2f s   ratio %.3f\n' "$meter" "$flac" \
  "$(echo "$meter / $flac" | bc -l)"
printf 'FLAC encoder: %.2f s   with the meter beside it: %.2f s   ratio %.3f (target at most 1.05)\n' \
  "$alone" "$both" "$(echo "$both / $alone" | bc -l)"
