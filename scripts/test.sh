#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine (as root), builds from scratch and runs every
# test. QUILLMERE_SANITIZE=1 builds with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
build=${QUILLMERE_BUILD_DIR:-build/test}
sanitize=OFF
[ "${QUILLMERE_SANITIZE:-0}" = 1 ] && sanitize=ON && build=${QUILLMERE_BUILD_DIR:-build/asan}
mkdir -p "$build"
bash scripts/start-sound.sh || echo "note: no sound server; the real-output test will be skipped"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON \
  -DQUILLMERE_SANITIZE=$sanitize -Wno-dev > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
# The Debian package, its checks and its installed programs (not for sanitizer builds).
[ "$sanitize" = ON ] || bash packaging/check-package.sh "$build"
