#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Only what is missing is installed; the package lists are refreshed only then.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qt6-multimedia-dev libqt6multimedia6 libqt6opengl6-dev
  libgl1-mesa-dev libxkbcommon-dev
  libssl-dev openssl libexiv2-dev libheif-dev libjpeg62-turbo-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick libimage-exiftool-perl libjpeg-turbo-progs libheif-examples
  fonts-inter clang libclang-rt-14-dev e2fsprogs util-linux libblkid-dev dbus-daemon
  libglib2.0-dev pulseaudio pulseaudio-utils trash-cli
)
# Video plays on Qt Multimedia's FFmpeg backend (src/platform/MediaBackend.h), which ships in
# libqt6multimedia6 and stands on the FFmpeg libraries above; GStreamer is not used. PulseAudio
# is only for the tests: a private server with a null sink gives the player an audio device.
# JPEG is decoded through libjpeg-turbo's own API. djpeg (libjpeg-turbo-progs), heif-convert
# (libheif-examples) and exiftool are only for the benchmarks, which time them beside ours.
# trash-restore (trash-cli) is only for the tests: it puts binned photos back as a file manager would.

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
