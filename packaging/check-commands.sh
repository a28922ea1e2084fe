#!/usr/bin/env bash
# Checks that quillmere-rip's man page and bash completion know every command the program's own
# --help lists (and every command under "offset"), so that a command added later is documented
# and completed. Here-strings, not pipes, feed grep -q: with pipefail, a writer cut off by an
# early grep would fail the check now and then.
# Usage: check-commands.sh <quillmere-rip> <man page, roff or .gz> <completion>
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
      grep -qx "\.SS offset $sub" <<< "$man_text" ||
        { echo "the man page has no section for: offset $sub"; failed=1; }
      grep -qx "$sub" <<< "$words" ||
        { echo "the completion does not offer: offset $sub"; failed=1; }
    done
    continue
  fi
  grep -qx "\.SS $cmd" <<< "$man_text" ||
    { echo "the man page has no section for: $cmd"; failed=1; }
  grep -q "^\.B quillmere-rip $cmd" <<< "$man_text" ||
    { echo "the man page's synopsis lacks: $cmd"; failed=1; }
  grep -qx "$cmd" <<< "$words" || { echo "the completion does not offer: $cmd"; failed=1; }
done
[ $failed -eq 0 ] && echo "man page and completion know every command: $(echo $top)"
exit $failed
