#!/usr/bin/env bash
# unused-functions.sh [BUILD_DIR]: lists the functions of the program's libraries that none of its
# programs (every executable outside tests/: quillmere, quillmere-rip, the engine and bench tools)
# can reach, one tab-separated line each: the function, its object file, and the test folders
# that call it ("-" when nothing does). The programs are linked with --gc-sections, so a function
# survives only when something reachable from a main() calls it; inlining is off, so a function
# called inside its own file counts as called. Not part of the tests: a full build of its own
# (build/unused by default), then a symbol cross-reference.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C  # one collation for sort and join
build=${1:-build/unused}
source scripts/compiler-launcher.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-ffunction-sections -fno-inline" -DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections \
  "${QM_LAUNCHER[@]}" -Wno-dev >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# What the programs kept: every executable of the build outside the tests.
find "$build" -type f -perm -u+x ! -path "$build/tests/*" ! -path '*/CMakeFiles/*' ! -name '*.so*' \
  -print0 | while IFS= read -r -d '' p; do nm --defined-only "$p" 2>/dev/null || true; done |
  awk 'NF == 3 { print $3 }' | sort -u >"$tmp/live"
# The functions the libraries define (generated code aside), with the object that defines them.
find "$build" -name '*.o' ! -path "$build/tests/*" ! -path "$build/bench/*" ! -path '*_autogen*' \
  ! -path "$build/skin/*" -print0 |
  while IFS= read -r -d '' o; do
    nm --defined-only "$o" | awk -v o="${o#"$build"/}" '$2 ~ /^[TW]$/ { print $3 "\t" o }'
  done | sort -u -k1,1 >"$tmp/defined"
# Who among the tests calls each function.
find "$build/tests" -name '*.o' -print0 |
  while IFS= read -r -d '' o; do
    dir=${o#"$build"/tests/}
    nm -u "$o" | awk -v d="${dir%%/*}" '{ print $NF "\t" d }'
  done | sort -u >"$tmp/tested"

join -t $'\t' -v 1 "$tmp/defined" "$tmp/live" >"$tmp/unreached"
join -t $'\t' -a 1 -e - -o 1.1,1.2,2.2 "$tmp/unreached" "$tmp/tested" |
  awk -F '\t' '{ k = $1 FS $2; if (!(k in t)) t[k] = ""
                 if ($3 != "-") t[k] = t[k] (t[k] == "" ? "" : ",") $3 }
               END { for (k in t) print k FS (t[k] == "" ? "-" : t[k]) }' |
  c++filt | awk -F '\t' '
    # The standard library, CLI11 and Qt templates instantiated here, and the deleting or base
    # variants of destructors that only another variant is called through.
    $1 ~ /^([A-Za-z_:<>*&, ]+ )?(std|__gnu_cxx|CLI)::/ || $1 ~ /^Q[A-Za-z]*(<|::)/ { next }
    $1 ~ /::~/ { next }
    { print }' | sort -t $'\t' -k2
