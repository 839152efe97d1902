#!/bin/bash
# Installs what building, playing and testing Ombrel need on Debian, and
# nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  libgtk-3-dev libsdl2-dev libfreetype-dev libfontconfig-dev libharfbuzz-dev
  libjpeg62-turbo-dev libgif-dev libvorbis-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfluidsynth-dev fonts-ipafont-gothic fonts-ipafont-mincho timgm6mb-soundfont
  xvfb xauth x11-utils xdotool imagemagick
  openbox  # the window manager the window tests run under
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  sox ffmpeg vorbis-tools libjpeg-turbo-progs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
