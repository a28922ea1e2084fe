#!/usr/bin/env bash
# tidy.sh BUILD_DIR [--all]: runs clang-tidy with the checks of .clang-tidy over the C++ files a
# change touches (every file of the build with --all), with the build's compile_commands.json;
# fails on any finding.
#
# The change: the commits since the merge base with QUILLMERE_TIDY_BASE, else origin/main, else
# main, when HEAD is not on that ref; otherwise the last commit alone (so a fresh clone of main
# checks its newest commit); plus what is not committed yet. A header counts through the .cpp
# file beside it. Without git, or without a parent commit to compare with (a shallow clone), only
# the files not committed yet are checked, and it says so.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tidy.sh BUILD_DIR [--all]}
db=$build/compile_commands.json
[ -f "$db" ] || { echo "tidy: $db is missing: configure the build first" >&2; exit 1; }

# The source files the build compiles, outside the build folder (generated files are not ours).
mapfile -t known < <(grep -o '"file": "[^"]*"' "$db" | sed 's/^"file": "//; s/"$//' |
  grep -v "^$(cd "$build" && pwd)/" | sort -u)

# The base the change is measured from, empty when there is none.
change_base() {
  local ref base head
  head=$(git rev-parse HEAD)
  for ref in ${QUILLMERE_TIDY_BASE:-} origin/main main; do
    git rev-parse -q --verify "$ref^{commit}" >/dev/null || continue
    base=$(git merge-base "$ref" HEAD 2>/dev/null) || continue
    [ "$base" != "$head" ] && { echo "$base"; return; }
    break
  done
  if git rev-parse -q --verify HEAD~1 >/dev/null; then
    git rev-parse HEAD~1
  elif [ "$(git rev-parse --is-shallow-repository)" = false ]; then
    git hash-object -t tree /dev/null  # the first commit: everything in it is new
  fi
}

changed_paths() {
  if ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "tidy: not a git checkout, no change to check" >&2
    return
  fi
  local base
  base=$(change_base)
  if [ -n "$base" ]; then
    git diff --name-only --diff-filter=d "$base" HEAD
  else
    echo "tidy: no parent commit to compare with (shallow clone): checking uncommitted files only" >&2
  fi
  git diff --name-only --diff-filter=d HEAD
}

files=()
if [ "${2:-}" = --all ]; then
  files=("${known[@]}")
else
  declare -A wanted=()
  while read -r path; do
    case $path in
      *.cpp) wanted[$PWD/$path]=1 ;;
      *.h) wanted[$PWD/${path%.h}.cpp]=1 ;;
    esac
  done < <(changed_paths | sort -u)
  for f in "${known[@]}"; do
    [ -n "${wanted[$f]:-}" ] && files+=("$f")
  done
fi
if [ "${#files[@]}" -eq 0 ]; then
  echo "tidy: no C++ file of the build changed"
  exit 0
fi

echo "tidy: clang-tidy over ${#files[@]} file(s)"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# The build's compiler is GCC: a warning option clang does not know is no finding.
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option \
    >"$log" 2>&1 || status=$?
# clang's count of the warnings it hid (those of system headers) says nothing.
grep -v -E '^[0-9]+ (warning|error)s? (and [0-9]+ errors? )?generated\.$' "$log" || true
[ "$status" -eq 0 ] || { echo "tidy: clang-tidy found faults (see above)" >&2; exit 1; }
echo "tidy: no findings"
