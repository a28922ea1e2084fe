#!/usr/bin/env bash
# The loudness meter's cost beside the FLAC encoder's: one generated 10-minute track (the music-like
# audio of bench/encoders.sh) metered in the ripping session's block size, and encoded with
# flac -5, from the page cache; prints both times and their ratio. A rip that meters every block
# on the thread that encodes it spends (1 + ratio) times the encoder's CPU on it.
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

cat "$raw" >/dev/null
meter=$(seconds "$build/bench/quillmere-bench-loudness" "$raw")
flac=$(seconds flac -5 -f -s --force-raw-format --endian=little --sign=signed --channels=2 \
  --bps=16 --sample-rate=44100 -o "$work/direct.flac" "$raw")
printf 'track:        %s minutes (%s)\n' "$minutes" "$("$build/bench/quillmere-bench-loudness" "$raw")"
printf 'meter:        %.2f s   flac -5: %.2f s   ratio %.3f\n' "$meter" "$flac" \
  "$(echo "$meter / $flac" | bc -l)"
