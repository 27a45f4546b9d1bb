#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh
bash scripts/fuzz.sh
cd build
# A test that fails is run once more before it counts: a few whole-program tests start
# real windows and processes and can miss a deadline on a loaded machine.
exec xvfb-run -a -s "-screen 0 1920x1200x24" \
  ctest --output-on-failure --parallel "$(nproc)" --repeat until-pass:2 "$@"
