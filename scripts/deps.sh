#!/usr/bin/env bash
# Installs the Debian packages the build and the program need, and with --tests those the
# tests need too.
# Only what is missing is installed; the package lists are refreshed only then.
set -euo pipefail

# What building and running the program needs (GoogleTest and Google Benchmark too: the build's
# configuration looks for them even when only the program is built).
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  qt6-multimedia-dev libqt6multimedia6 libqt6opengl6-dev
  libgl1-mesa-dev libxkbcommon-dev
  libssl-dev openssl libexiv2-dev libheif-dev libjpeg62-turbo-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-inter libblkid-dev libglib2.0-dev
)
# What only the tests, benchmarks and fuzz targets need (`deps.sh --tests`, from test.sh).
test_packages=(
  xvfb xauth xdotool imagemagick libimage-exiftool-perl libjpeg-turbo-progs libheif-examples
  clang libclang-rt-14-dev e2fsprogs util-linux dbus-daemon pulseaudio pulseaudio-utils trash-cli
)
if [ "${1:-}" = "--tests" ]; then
  packages+=("${test_packages[@]}")
fi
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
