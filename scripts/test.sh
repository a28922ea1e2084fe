#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine (as root), builds from scratch and runs every
# test, then builds the code that reads hostile input (images, CD-TEXT, answers of the web
# services, the command line) with AddressSanitizer and UBSan and runs its tests (CTest label
# hostile-input) unless QUILLMERE_SKIP_SANITIZE=1. Warnings fail both builds, and clang-tidy
# checks the files the change touches. QUILLMERE_SANITIZE=1 instead builds everything
# with the sanitizers and runs every test under them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/compiler-launcher.sh  # after setup.sh, which installs ccache
bash scripts/check-format.sh
bash scripts/start-sound.sh || echo "note: no sound server; the real-output test will be skipped"

# configure <build-dir> <ON|OFF>: a tests build, with or without the sanitizers; a warning is an
# error in both.
configure() {
  mkdir -p "$1"
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON \
    -DQUILLMERE_WERROR=ON -DQUILLMERE_SANITIZE="$2" "${QM_LAUNCHER[@]}" -Wno-dev \
    > "$1/configure.log" 2>&1 ||
    { cat "$1/configure.log"; exit 1; }
}

if [ "${QUILLMERE_SANITIZE:-0}" = 1 ]; then
  build=${QUILLMERE_BUILD_DIR:-build/asan}
  configure "$build" ON
  cmake --build "$build" -j"$(nproc)"
  (cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
  exit 0
fi

build=${QUILLMERE_BUILD_DIR:-build/test}
configure "$build" OFF
cmake --build "$build" -j"$(nproc)"
# clang-tidy over the files the change touches (scripts/tidy.sh says which).
time bash scripts/tidy.sh "$build"
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 600)
# The Debian package, its checks and its installed programs.
bash packaging/check-package.sh "$build"

[ "${QUILLMERE_SKIP_SANITIZE:-0}" = 1 ] && exit 0
# Only the test programs of the hostile-input label and what they run are built here.
asan=${QUILLMERE_SANITIZE_BUILD_DIR:-build/asan}
echo "--- sanitizer build: the tests labelled hostile-input under AddressSanitizer and UBSan"
configure "$asan" ON
cmake --build "$asan" -j"$(nproc)" --target hostile-input-tests
(cd "$asan" && ctest --output-on-failure -j"$(nproc)" --timeout 600 -L hostile-input)
