#!/usr/bin/env bash
# Ripping speed and memory of quillmere-rip against the plain tools, on a generated 20-minute
# disc image (four 5-minute tracks): WAV against cat + a 44-byte header, MP3/OGG against lame and
# oggenc run directly on a WAV file, WMA against ffmpeg -c:a wmav2, FLAC against flac -5, Opus
# against opusenc at 160 kbit/s, each one track at a time (-j 1). Then MP3 with two encoders at
# once (-j 2) against -j 1 and against lame run on the four track WAV files by xargs -P 2. Prints
# elapsed seconds, their ratio and peak resident memory. Each command runs BENCH_RUNS times
# (default 3): the median time counts, since a shared machine's runs vary by 10 % and more.
#   bench/rip.sh [BUILD_DIR]   (default build/ripping; needs quillmere-rip built there)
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

# Runs a command `runs` times under /usr/bin/time; prints "seconds kilobytes": the median time
# and the largest peak.
measure() {
  local times=() peak=0 s k
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" > /dev/null 2> "$work/stderr.txt" ||
      { cat "$work/stderr.txt" >&2; exit 1; }
    read -r s k < "$work/time.txt"
    times+=("$s")
    if ((k > peak)); then peak=$k; fi
  done
  echo "$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }') $peak"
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
row() {  # format, rip result, plain result
  read -r rs rk <<< "$2"
  read -r ps _ <<< "$3"
  awk -v f="$1" -v rs="$rs" -v ps="$ps" -v rk="$rk" \
    'BEGIN { printf "%-5s %10.2f %10.2f %7.2f %12.1f\n", f, rs, ps, (ps > 0 ? rs / ps : 0), rk / 1024 }'
}

r=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 1 -f wav -o "$work/wav")
p=$(measure bash -c plain_wav)
row wav "$r" "$p"
wav=$work/plain/all.wav

r=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 1 -f mp3 --cbr -b 128 -o "$work/mp3")
p=$(measure lame -b 128 "$wav" "$work/plain/all.mp3")
row mp3 "$r" "$p"

r=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 1 -f ogg --cbr -b 128 -o "$work/ogg")
p=$(measure oggenc --managed -b 128 "$wav" -o "$work/plain/all.ogg")
row ogg "$r" "$p"

r=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 1 -f wma -b 128 --no-tags -o "$work/wma")
p=$(measure ffmpeg -v error -y -i "$wav" -c:a wmav2 -b:a 128k "$work/plain/all.wma")
row wma "$r" "$p"

r=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 1 -f flac --flac-level 5 -o "$work/flac")
p=$(measure flac -5 -s -f "$wav" -o "$work/plain/all.flac")
row flac "$r" "$p"

r=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 1 -f opus -b 160 -o "$work/opus")
p=$(measure opusenc --quiet --vbr --bitrate 160 "$wav" "$work/plain/all.opus")
row opus "$r" "$p"
echo "targets: wav ratio <= 1.5, mp3/ogg/wma/flac/opus ratio <= 1.05, wav peak under 40 MB"

# Two encoders at once on two processors; the four WAV files of the first row are lame's input.
j1=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 1 -f mp3 --cbr -b 128 -o "$work/mp3j1")
j2=$(measure "$rip" rip --no-lookup -d "$work/disc.cue" -j 2 -f mp3 --cbr -b 128 -o "$work/mp3j2")
x2=$(measure bash -c 'printf "%s\n" "$work"/wav/TRACK*.WAV |
  xargs -P 2 -I{} lame -b 128 {} {}.mp3')
read -r j1s _ <<< "$j1"
read -r j2s j2k <<< "$j2"
read -r x2s _ <<< "$x2"
echo
echo "mp3 on $(nproc) processors: -j 1 ${j1s}s, -j 2 ${j2s}s (peak $((j2k / 1024)) MB), lame by xargs -P 2 ${x2s}s"
awk -v a="$j1s" -v b="$j2s" -v x="$x2s" 'BEGIN {
  printf "-j 2 / -j 1 = %.2f (target <= 0.55), -j 2 / xargs -P 2 = %.2f (target <= 1.05)\n", b / a, b / x }'
