#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs every test there, headless: unit tests side by side, whole-program tests
# one at a time under the shared lock. A use after free, an overflow or undefined behaviour ends
# the test that meets it with a report. Arguments select tests as ctest's do (e.g. -R browser);
# with arguments, one ctest run takes them, under the lock.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QUILLMOOR_JOBS:-3}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMOOR_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake -S . -B build-asan >/dev/null  # picks up source files added since the last run
cmake --build build-asan --parallel "$jobs"
# Leaks are not counted: Qt, fontconfig and the GL drivers keep allocations for the process's life.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
lock=/tmp/quillmoor-wholeprogram.lock
screen=(xvfb-run -a -s "-screen 0 1920x1200x24")
if [ $# -gt 0 ]; then
  exec flock --close "$lock" "${screen[@]}" ctest --test-dir build-asan --output-on-failure --parallel "$jobs" "$@"
fi
status=0
"${screen[@]}" ctest --test-dir build-asan --output-on-failure --parallel "$jobs" -E '^modes\.' || status=1
flock --close "$lock" "${screen[@]}" ctest --test-dir build-asan --output-on-failure -R '^modes\.' || status=1
exit $status
