#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine (as root), builds and starts the player.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${QUILLMERE_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF -Wno-dev \
  > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
exec "$build/bin/quillmere-engine-info"
