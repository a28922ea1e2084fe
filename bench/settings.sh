#!/usr/bin/env bash
# Times the settings passes against a scratch settings folder on the same file system as the
# user's own (~/.config): Apply with every value changed (18 atomic, synced file replaces),
# Apply with nothing changed, the full load of start-up, and the ripper's read.
# Usage: bench/settings.sh [build folder] [rounds]   (default: build/bench, 50 rounds)
# Targets: the load under 20 ms; Apply with every value changed under 500 ms.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
rounds="${2:-50}"

cmake -S "$here/.." -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target quillmere-bench-settings >/dev/null

mkdir -p "$HOME/.config"
scratch="$(mktemp -d "$HOME/.config/quillmere-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
XDG_CONFIG_HOME="$scratch" "$build/bench/quillmere-bench-settings" "$rounds"
echo "targets: Load under 20 ms; Apply, all changed, under 500 ms"
