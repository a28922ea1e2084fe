#!/usr/bin/env bash
# Times the CUETools database's parity (Reed-Solomon over GF(2^16)) and CRC of a generated disc
# on one core, fed in the blocks the reader hands over.
# Usage: bench/ctdb_parity.sh [build folder]   (default: build/bench next to this script)
# Target: the parity at 300x real time or more on one core.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
minutes="${BENCH_MINUTES:-20}"
runs="${BENCH_RUNS:-3}"

cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quillmere-bench-ctdb-parity >/dev/null
taskset -c 0 "$build/bench/quillmere-bench-ctdb-parity" "$minutes" "$runs"
