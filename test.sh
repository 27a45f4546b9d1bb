#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh --tests
bash scripts/build.sh
bash scripts/fuzz.sh
cd build
screen=(xvfb-run -a -s "-screen 0 1920x1200x24")
lock=/tmp/quillmoor-wholeprogram.lock
# Tests chosen by hand (ctest's arguments, e.g. -R browser) run once, under the lock.
if [ $# -gt 0 ]; then
  exec flock --close "$lock" "${screen[@]}" ctest --output-on-failure --parallel "$(nproc)" "$@"
fi
status=0
# Unit tests count the first time: a flaky one fails the run and gets fixed.
"${screen[@]}" ctest --output-on-failure --parallel "$(nproc)" -E '^modes\.' || status=1
# Whole-program tests start real windows and processes and can miss a deadline on a loaded
# machine: a failed one runs once more before it counts. They run one at a time, and under a
# lock shared with any other checkout's whole-program tests on this machine.
flock --close "$lock" "${screen[@]}" ctest --output-on-failure --repeat until-pass:2 -R '^modes\.' || status=1
exit $status
