#!/usr/bin/env bash
# Installs every Debian package Quillmere needs to build, test and run. Idempotent and quiet.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-declarative-dev libqt6opengl6-dev qml6-module-qtquick qml6-module-qtquick-window
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  libcdio-dev libcdio-paranoia-dev libcdio-utils libcue-dev libsndfile1-dev libasound2-dev libasound2-plugins
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev ffmpeg
  libflac-dev libopusenc-dev libtag1-dev flac opus-tools libebur128-dev
  lame vorbis-tools libcli11-dev libdiscid-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest
  pulseaudio xvfb xauth fonts-dejavu-core adwaita-icon-theme libxcb1-dev openbox xdotool wmctrl scrot
  dpkg-dev lintian appstream desktop-file-utils man-db clang-format clang-tidy
  dbus-daemon dbus-bin playerctl
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
