#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks it (lintian, AppStream, desktop entry,
# man pages, dependencies) and runs what it installs from a scratch root: quillmere-rip --version,
# rips of the generated demo disc (WAV, and WMA through FFmpeg), and the window until its first frame.
# Usage: check-package.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

( cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1 ) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$build"/quillmere_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

echo "--- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "--- dependencies resolve"
apt-get install --simulate -qq "$deb" > "$work/simulate.log" 2>&1 || { cat "$work/simulate.log"; exit 1; }

root=$work/root
dpkg -x "$deb" "$root"
echo "--- appstreamcli"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/org.quillmere.Quillmere.metainfo.xml"
echo "--- desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/org.quillmere.Quillmere.desktop"
echo "--- man pages"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page:"; echo "$warnings"; exit 1; }
done
zcat "$root/usr/share/man/man1/quillmere-rip.1.gz" | grep -q -- 'output' ||
  { echo "quillmere-rip(1) lists no options"; exit 1; }
echo "--- bash completion"
bash -n "$root/usr/share/bash-completion/completions/quillmere-rip"
echo "--- every command documented and completed"
bash "$(dirname "$0")/check-commands.sh" "$root/usr/bin/quillmere-rip" \
  "$root/usr/share/man/man1/quillmere-rip.1.gz" "$root/usr/share/bash-completion/completions/quillmere-rip"

echo "--- the installed programs"
# The rips ask no database: nothing here may reach another machine.
export QT_QPA_PLATFORM=offscreen QUILLMERE_AUDIO_OUTPUT=null HOME=$work/home
export QUILLMERE_ACCURATERIP_URL=http://127.0.0.1:9
mkdir -p "$HOME"
"$root/usr/bin/quillmere-rip" --version
"$root/usr/bin/quillmere" --version
"$root/usr/bin/quillmere-rip" rip --no-lookup -d "$build/demo/Demo.cue" -f wav -o "$work/ripped"
ls "$work/ripped"
cmp <(head -c 4 "$work/ripped/TRACK1.WAV") <(printf RIFF)
# WMA loads FFmpeg only when used: the installed program must still find it.
"$root/usr/bin/quillmere-rip" rip --no-lookup -d "$build/demo/Demo.cue" -f wma -b 128 -o "$work/wma"
cmp <(head -c 4 "$work/wma/TRACK1.WMA") <(printf '\x30\x26\xb2\x75')
QUILLMERE_FIRST_FRAME_EXIT=1 QUILLMERE_DISC_IMAGES="$build/demo/Demo.cue" \
  timeout 60 "$root/usr/bin/quillmere" > "$work/first-frame.log" 2>&1 ||
  { cat "$work/first-frame.log"; exit 1; }
grep first-frame-ms "$work/first-frame.log"
echo "package checks passed"
