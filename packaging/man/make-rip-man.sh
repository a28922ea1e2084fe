#!/bin/sh
# Writes quillmere-rip.1 from its template and the program's own --help texts, so the page lists
# every option the program has. Usage: make-rip-man.sh <quillmere-rip> <template> <version> <out>
set -eu
prog=$1 template=$2 version=$3 out=$4
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$prog" --help | awk -f "$here/options-to-roff.awk" > "$tmp/main"
"$prog" info --help | awk -f "$here/options-to-roff.awk" > "$tmp/info"
"$prog" rip --help | awk -f "$here/options-to-roff.awk" > "$tmp/rip"
"$prog" verify --help | awk -f "$here/options-to-roff.awk" > "$tmp/verify"
"$prog" offset find --help | awk -f "$here/options-to-roff.awk" > "$tmp/offset"
"$prog" repair --help | awk -f "$here/options-to-roff.awk" > "$tmp/repair"
awk -v version="$version" -v dir="$tmp" '
  function cat(f,  l) { while ((getline l < (dir "/" f)) > 0) print l; close(dir "/" f) }
  /^@MAIN_OPTIONS@$/ { cat("main"); next }
  /^@INFO_OPTIONS@$/ { cat("info"); next }
  /^@RIP_OPTIONS@$/ { cat("rip"); next }
  /^@VERIFY_OPTIONS@$/ { cat("verify"); next }
  /^@OFFSET_FIND_OPTIONS@$/ { cat("offset"); next }
  /^@REPAIR_OPTIONS@$/ { cat("repair"); next }
  { gsub(/@QUILLMERE_VERSION_TEXT@/, version); print }
' "$template" > "$out.tmp"
mv "$out.tmp" "$out"
