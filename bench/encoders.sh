#!/usr/bin/env bash
# Encodes one 10-minute generated track to MP3 (lame -b 128) and to WMA (wmav2, 128 kbit/s)
# through the engine, reading it from a disc image through a decoding CD stream, and with lame
# and ffmpeg run directly on a WAV file of the same samples; prints the time ratios.
# Usage: bench/encoders.sh [build folder]   (default: build/bench next to this script)
# Target: the engine within 5% of the encoder run directly (ratio at most 1.05).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
minutes="${BENCH_MINUTES:-10}"
runs="${BENCH_RUNS:-3}"

cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quillmere-bench-encoders >/dev/null
bench="$build/bench/quillmere-bench-encoders"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" image "$work" $((minutes * 60))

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

cat "$work/bench.bin" "$work/bench.wav" >/dev/null  # every run reads from the page cache
export QUILLMERE_AUDIO_OUTPUT=null
mp3_engine=$(seconds "$bench" mp3 "$work/bench.cue" "$work/engine.mp3")
mp3_direct=$(seconds lame -b 128 "$work/bench.wav" "$work/direct.mp3")
wma_engine=$(seconds "$bench" wma "$work/bench.cue" "$work/engine.wma")
wma_direct=$(seconds ffmpeg -nostdin -y -v error -i "$work/bench.wav" -c:a wmav2 -b:a 128k "$work/direct.wma")

duration() { ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$1"; }
printf 'track:       %s minutes\n' "$minutes"
printf 'MP3 engine:  %.2f s   lame directly:   %.2f s   ratio %.3f (target at most 1.05)\n' \
  "$mp3_engine" "$mp3_direct" "$(echo "$mp3_engine / $mp3_direct" | bc -l)"
printf 'WMA engine:  %.2f s   ffmpeg directly: %.2f s   ratio %.3f (target at most 1.05)\n' \
  "$wma_engine" "$wma_direct" "$(echo "$wma_engine / $wma_direct" | bc -l)"
printf 'durations:   engine mp3 %s s, direct mp3 %s s, engine wma %s s, direct wma %s s\n' \
  "$(duration "$work/engine.mp3")" "$(duration "$work/direct.mp3")" \
  "$(duration "$work/engine.wma")" "$(duration "$work/direct.wma")"
printf 'sizes:       engine wma %s bytes, direct wma %s bytes\n' \
  "$(stat -c %s "$work/engine.wma")" "$(stat -c %s "$work/direct.wma")"
