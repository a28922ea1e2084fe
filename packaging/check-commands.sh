#!/usr/bin/env bash
# Checks that quillmere-rip's man page and bash completion know every command the program's own
# --help lists (and every command under "offset"), so that a command added later is documented
# and completed. Usage: check-commands.sh <quillmere-rip> <man page, roff or .gz> <completion>
set -euo pipefail
prog=$1 page=$2 completion=$3

# The names under "Subcommands:" of a --help text.
commands() {
  "$prog" "$@" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1; next }
                             on && /^[^ ]/ { on = 0 }'
}

if [[ $page == *.gz ]]; then roff=$(zcat "$page"); else roff=$(cat "$page"); fi
man_text=$(printf '%s\n' "$roff" | sed 's/\\-/-/g')
words=$(grep -oE 'compgen -W "[a-z -]+"' "$completion" | sed 's/compgen -W "//; s/"$//' | tr ' ' '\n')

failed=0
top=$(commands)
[ -n "$top" ] || { echo "quillmere-rip --help lists no commands"; exit 1; }
for cmd in $top; do
  if [ "$cmd" = offset ]; then
    subs=$(commands offset)
    [ -n "$subs" ] || { echo "quillmere-rip offset --help lists no commands"; failed=1; }
    for sub in $subs; do
      printf '%s\n' "$man_text" | grep -qx "\.SS offset $sub" ||
        { echo "the man page has no section for: offset $sub"; failed=1; }
      printf '%s\n' "$words" | grep -qx "$sub" ||
        { echo "the completion does not offer: offset $sub"; failed=1; }
    done
    continue
  fi
  printf '%s\n' "$man_text" | grep -qx "\.SS $cmd" ||
    { echo "the man page has no section for: $cmd"; failed=1; }
  printf '%s\n' "$man_text" | grep -q "^\.B quillmere-rip $cmd" ||
    { echo "the man page's synopsis lacks: $cmd"; failed=1; }
  printf '%s\n' "$words" | grep -qx "$cmd" || { echo "the completion does not offer: $cmd"; failed=1; }
done
[ $failed -eq 0 ] && echo "man page and completion know every command: $(echo $top)"
exit $failed
