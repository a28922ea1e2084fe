#!/usr/bin/env bash
# Ripping speed and memory of quillmere-rip against the plain tools, on a generated 20-minute
# disc image (four 5-minute tracks): WAV against cat + a 44-byte header, MP3/OGG against lame and
# oggenc run directly on a WAV file, WMA against ffmpeg -c:a wmav2, FLAC against flac -5, Opus
# against opusenc at 160 kbit/s, each one track at a time (-j 1); WAV and FLAC again with the
# CUETools database's check on (its CRC and parity summed, its question refused). Then MP3 with
# two encoders at once (-j 2) against -j 1 and against lame run on the four track WAV files by
# xargs -P 2. Then
# WAV from the same image read as the simulated drive (the physical drive's path: libcdio's image
# driver under libcdio-paranoia), in secure and burst mode, against WAV from the image read directly, and the window's rip
# of MP3 against -j 2. Prints elapsed seconds, their ratio and peak resident memory. The commands
# compared run by turns, BENCH_RUNS rounds (default 3), and the medians count: on a shared
# machine runs vary by 10 % and more, and a slow spell then hits both sides of a ratio alike.
#   bench/rip.sh [BUILD_DIR]   (default build/ripping; needs quillmere-rip and quillmere built
#   there; BENCH_WINDOW_BEFORE=OTHER_BUILD/bin/quillmere adds that window to the last row)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ripping}
rip=$(realpath "$build/bin/quillmere-rip")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state QUILLMERE_AUDIO_OUTPUT=null
# The rip asks no database: its question would time the network, not the rip.
export QUILLMERE_ACCURATERIP_URL=http://127.0.0.1:9

# The disc: 20 minutes of noisy tones as raw 16-bit stereo CD audio (90000 sectors).
ffmpeg -v error -f lavfi -i "sine=f=440:d=1200:sample_rate=44100,volume=0.5" \
  -f lavfi -i "anoisesrc=d=1200:a=0.1:r=44100" \
  -filter_complex "[0][1]amix=inputs=2,aformat=channel_layouts=stereo" \
  -f s16le -c:a pcm_s16le "$work/disc.bin"
{
  echo 'FILE "disc.bin" BINARY'
  for t in 1 2 3 4; do
    printf '  TRACK %02d AUDIO\n    INDEX 01 %02d:00:00\n' "$t" $(((t - 1) * 5))
  done
} > "$work/disc.cue"

runs=${BENCH_RUNS:-3}

# Runs a command once under /usr/bin/time; prints "seconds kilobytes".
once() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" > /dev/null 2> "$work/stderr.txt" ||
    { cat "$work/stderr.txt" >&2; exit 1; }
  cat "$work/time.txt"
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Runs commands by turns, `runs` rounds, so that each meets the same load of a shared machine.
# The commands are given as strings. Sets times[i] to the median seconds of command i, peaks[i] to
# its largest peak in kilobytes, and rounds[i] to its seconds of every round.
by_turns() {
  local i r s k
  times=() peaks=() rounds=()
  for ((r = 0; r < runs; r++)); do
    for ((i = 1; i <= $#; i++)); do
      read -r s k <<< "$(eval "once ${!i}")"
      rounds[i]+="$s "
      if ((k > ${peaks[i]:-0})); then peaks[i]=$k; fi
    done
  done
  for ((i = 1; i <= $#; i++)); do
    # shellcheck disable=SC2086
    times[i]=$(median ${rounds[i]})
  done
}

# The median over the rounds of command a's time over command b's.
round_ratio() {
  local -a xs ys
  read -r -a xs <<< "${rounds[$1]}"
  read -r -a ys <<< "${rounds[$2]}"
  local ratios=() r
  for ((r = 0; r < ${#xs[@]}; r++)); do
    ratios+=("$(awk -v x="${xs[r]}" -v y="${ys[r]}" 'BEGIN { printf "%.4f", (y > 0 ? x / y : 0) }')")
  done
  median "${ratios[@]}"
}

wav_header() {  # a 44-byte header for $1 data bytes of CD audio
  python3 -c "import struct,sys; n=int(sys.argv[1]); sys.stdout.buffer.write(b'RIFF'+struct.pack('<I',n+36)+b'WAVEfmt '+struct.pack('<IHHIIHH',16,1,2,44100,176400,4,16)+b'data'+struct.pack('<I',n))" "$1"
}

plain_wav() {
  local bytes=$(stat -c %s "$work/disc.bin")
  { wav_header "$bytes"; cat "$work/disc.bin"; } > "$work/plain/all.wav"
}
export -f wav_header plain_wav
export work
mkdir -p "$work/plain"

printf '%-5s %10s %10s %7s %12s\n' format rip_s plain_s ratio rip_peak_MB
# One format: the rip and the plain tool by turns. The ratio is the median of the rounds' ratios.
row() {  # format, rip command, plain command
  by_turns "$2" "$3"
  awk -v f="$1" -v rs="${times[1]}" -v ps="${times[2]}" -v ratio="$(round_ratio 1 2)" \
    -v rk="${peaks[1]}" \
    'BEGIN { printf "%-5s %10.2f %10.2f %7.2f %12.1f\n", f, rs, ps, ratio, rk / 1024 }'
}

rip_to() {  # output folder, options: a quillmere-rip command line of the image
  local out=$1
  shift
  printf '"$rip" rip --no-lookup -d "$work/disc.cue" -o "$work/%s" %s' "$out" "$*"
}

wav=$work/plain/all.wav
row wav "$(rip_to wav -j 1 -f wav)" 'bash -c plain_wav'
row mp3 "$(rip_to mp3 -j 1 -f mp3 --cbr -b 128)" 'lame -b 128 "$wav" "$work/plain/all.mp3"'
row ogg "$(rip_to ogg -j 1 -f ogg --cbr -b 128)" \
  'oggenc --managed -b 128 "$wav" -o "$work/plain/all.ogg"'
row wma "$(rip_to wma -j 1 -f wma -b 128 --no-tags)" \
  'ffmpeg -v error -y -i "$wav" -c:a wmav2 -b:a 128k "$work/plain/all.wma"'
row flac "$(rip_to flac -j 1 -f flac --flac-level 5)" \
  'flac -5 -s -f "$wav" -o "$work/plain/all.flac"'
row opus "$(rip_to opus -j 1 -f opus -b 160)" \
  'opusenc --quiet --vbr --bitrate 160 "$wav" "$work/plain/all.opus"'
# FLAC as a music library wants it: the release looked up on a local server playing MusicBrainz
# and the cover archive (a 500x500 JPEG), its cover embedded and saved in the album's folder,
# loudness measured (on in every row; --no-replaygain turns it off).
ffmpeg -v error -f lavfi -i "testsrc=size=500x500:duration=1" -frames:v 1 "$work/cover.jpg"
cat > "$work/server.py" << 'PY'
import http.server, json, sys
cover = open(sys.argv[2], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def send(self, status, body, kind):
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        if self.path.startswith('/release/') and self.path.endswith('/front-500'):
            return self.send(200, cover, 'image/jpeg')
        if not self.path.startswith('/ws/2/discid/'):
            return self.send(404, b'not found', 'text/plain')
        disc = self.path[len('/ws/2/discid/'):].split('?')[0]
        credit = [{'name': 'The Bench', 'joinphrase': '', 'artist': {'name': 'The Bench'}}]
        tracks = [{'position': n, 'number': str(n), 'title': 'Part %d' % n, 'length': 300000,
                   'artist-credit': credit, 'recording': {'title': 'Part %d' % n}}
                  for n in range(1, 5)]
        release = {'id': '0b3a6e1c-0000-4000-8000-00000000b001', 'title': 'Timings',
                   'date': '2024', 'country': 'GB', 'status': 'Official', 'artist-credit': credit,
                   'media': [{'position': 1, 'format': 'CD', 'track-count': 4,
                              'discs': [{'id': disc}], 'tracks': tracks}]}
        body = json.dumps({'id': disc, 'sectors': 90150, 'offset-count': 4,
                           'releases': [release]}).encode()
        self.send(200, body, 'application/json')
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
open(sys.argv[1], 'w').write(str(server.server_address[1]))
server.serve_forever()
PY
python3 "$work/server.py" "$work/port" "$work/cover.jpg" &
server_pid=$!
trap 'kill "$server_pid" 2> /dev/null; rm -rf "$work"' EXIT
until [ -s "$work/port" ]; do sleep 0.05; done
served="http://127.0.0.1:$(cat "$work/port")"
export QUILLMERE_MUSICBRAINZ_URL=$served QUILLMERE_GNUDB_URL=$served QUILLMERE_COVERART_URL=$served
export XDG_CACHE_HOME=$work/cache
library_rip=$(printf '"$rip" rip -d "$work/disc.cue" -o "$work/library" -j 1 -f flac --flac-level 5 --name "{albumartist}/{album}/{nn} - {title}"')
row flac+ "$library_rip" 'flac -5 -s -f "$wav" -o "$work/plain/all.flac"'
[ -s "$work/library/The Bench/Timings/cover.jpg" ] || { echo "flac+: no cover.jpg saved" >&2; exit 1; }
echo "targets: wav ratio <= 1.5, mp3/ogg/wma/flac/opus ratio <= 1.05, wav peak under 40 MB;"
echo "  flac+ (loudness, lookup and cover) ratio <= 1.05"

# With the CUETools database's check on: lookups on, every server a closed port on 127.0.0.1, so
# that the rip sums the disc's CRC and parity (the parity on a thread of its own) and its question
# is refused at once. The same rows as above with -j 1, and FLAC with an encoder per processor.
ctdb_to() {  # output folder, options
  local out=$1
  shift
  printf 'env QUILLMERE_CTDB_URL=http://127.0.0.1:9 QUILLMERE_MUSICBRAINZ_URL=http://127.0.0.1:9 '
  printf 'QUILLMERE_GNUDB_URL=http://127.0.0.1:9 "$rip" rip -d "$work/disc.cue" -o "$work/%s" %s' \
    "$out" "$*"
}
echo
printf '%-9s %10s %10s %7s %12s\n' ctdb_on rip_s plain_s ratio rip_peak_MB
row wav "$(ctdb_to wavdb -j 1 -f wav)" 'bash -c plain_wav'
row flac "$(ctdb_to flacdb -j 1 -f flac --flac-level 5)" \
  'flac -5 -s -f "$wav" -o "$work/plain/all.flac"'
row "flac -j$(nproc)" "$(ctdb_to flacdbj -f flac --flac-level 5)" \
  'flac -5 -s -f "$wav" -o "$work/plain/all.flac"'
echo "targets: flac with the check on, ratio <= 1.15 (on two processors)"

# Two encoders at once on two processors, by turns with one encoder and with lame run on the four
# WAV files of the first row by xargs -P 2.
by_turns "$(rip_to mp3j1 -j 1 -f mp3 --cbr -b 128)" "$(rip_to mp3j2 -j 2 -f mp3 --cbr -b 128)" \
  "bash -c 'printf \"%s\\n\" \"\$work\"/wav/TRACK*.WAV | xargs -P 2 -I{} lame -b 128 {} {}.mp3'"
echo
echo "mp3 on $(nproc) processors: -j 1 ${times[1]}s, -j 2 ${times[2]}s (peak $((peaks[2] / 1024)) MB), lame by xargs -P 2 ${times[3]}s"
awk -v a="$(round_ratio 2 1)" -v b="$(round_ratio 2 3)" 'BEGIN {
  printf "-j 2 / -j 1 = %.2f (target <= 0.55), -j 2 / xargs -P 2 = %.2f (target <= 1.05)\n", a, b }'

# The physical drive's path on the same disc: the simulated drive, read securely (each track held
# until it is known to need no second read) and in burst mode (one read, handed on as it comes).
export QUILLMERE_SIMULATED_DRIVE=$work/disc.cue
by_turns "$(printf '"$rip" rip --no-lookup -d /dev/quillmere-simulated -o "$work/sim" -j 1 -f wav')" \
  "$(printf '"$rip" rip --no-lookup -d /dev/quillmere-simulated -o "$work/simburst" -j 1 -f wav --read-mode burst')" \
  "$(rip_to wavimage -j 1 -f wav)"
echo
awk -v s="${times[1]}" -v b="${times[2]}" -v i="${times[3]}" -v r="$(round_ratio 1 3)" \
  -v q="$(round_ratio 2 3)" -v k="${peaks[1]}" -v l="${peaks[2]}" 'BEGIN {
  printf "wav from the simulated drive: secure %.2fs (%.2f of the image, peak %.1f MB), burst %.2fs (%.2f, peak %.1f MB); from the image %.2fs\n",
    s, r, k / 1024, b, q, l / 1024, i }'

# The window: quillmere --rip on the image, offscreen, with MP3 at 128 kbit/s saved as its format,
# timed from its start to its rip log (written when the job ends), by turns with quillmere-rip
# -j 2 and, when BENCH_WINDOW_BEFORE names another build's quillmere, with that one.
window_rip() {  # quillmere binary, output folder under the work folder
  local out=$work/$2 conf=$work/config-$2 pid
  rm -rf "$out" "$conf"
  mkdir -p "$out" "$conf/Quillmere"
  printf '[Software\\Halvorne Quillmere\\Settings]\nExtract Path=sz:%s\nFile Format=sz:3\nMP3 CBR Check=sz:True\nMP3 CBR Bitrate=sz:6\nLookup Online=sz:False\n' \
    "$out" > "$conf/Quillmere/HKEY_LOCAL_MACHINE.conf"
  XDG_CONFIG_HOME=$conf QT_QPA_PLATFORM=offscreen "$1" --rip "$work/disc.cue" > /dev/null 2>&1 &
  pid=$!
  until [ -e "$out/Quillmere rip.log" ]; do
    kill -0 "$pid" 2> /dev/null || { echo "window_rip: $1 ended before its rip did" >&2; return 1; }
    sleep 0.05
  done
  kill "$pid"
  wait "$pid" || true
}
export -f window_rip
window=$(realpath "$build/bin/quillmere")
export window
commands=("bash -c 'window_rip \"\$window\" window'" "$(rip_to mp3win -j 2 -f mp3 --cbr -b 128)")
if [ -n "${BENCH_WINDOW_BEFORE:-}" ]; then
  before=$(realpath "$BENCH_WINDOW_BEFORE")
  export before
  commands+=("bash -c 'window_rip \"\$before\" before'")
fi
by_turns "${commands[@]}"
echo
echo "window mp3 on $(nproc) processors: ${times[1]}s (peak $((peaks[1] / 1024)) MB), quillmere-rip -j 2 ${times[2]}s${BENCH_WINDOW_BEFORE:+, before ${times[3]}s}"
awk -v a="$(round_ratio 1 2)" 'BEGIN { printf "window / -j 2 = %.2f (target <= 1.1)\n", a }'
if [ -n "${BENCH_WINDOW_BEFORE:-}" ]; then
  awk -v a="$(round_ratio 1 3)" 'BEGIN { printf "window / before = %.2f (target <= 0.6)\n", a }'
fi
