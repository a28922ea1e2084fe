#!/usr/bin/env bash
# Starts a user-mode PulseAudio with a null sink, so ALSA's "default" plays in real time on a
# machine without a sound card (CI). Does nothing when a sound server already answers.
set -u
command -v pulseaudio >/dev/null || exit 1
pactl info >/dev/null 2>&1 && exit 0
pulseaudio -D -n --exit-idle-time=-1 -L "module-null-sink sink_name=ci" \
  -L module-native-protocol-unix >/dev/null 2>&1 || exit 1
for _ in 1 2 3 4 5 6 7 8 9 10; do pactl info >/dev/null 2>&1 && exit 0; sleep 0.3; done
exit 1
