#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh
bash scripts/fuzz.sh
cd build
exec xvfb-run -a -s "-screen 0 1920x1200x24" \
  ctest --output-on-failure --parallel "$(nproc)" "$@"
