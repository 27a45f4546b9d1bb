#!/usr/bin/env bash
# Configures (once) and builds into ./build: release with debug info, every core.
# Arguments name the targets to build (run.sh builds only the program); none builds
# everything: the program, its tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Qt's moc step does not notice headers that a new checkout adds to a globbed folder:
# when the set of source files changes, make it scan again.
sources_hash=$( { git ls-files -- src tests; git ls-files --others --exclude-standard -- src tests; } 2>/dev/null | sort | sha256sum | cut -c1-64)
if [ "$(cat build/.sources-hash 2>/dev/null)" != "$sources_hash" ]; then
  find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
  cmake -S . -B build >/dev/null
  echo "$sources_hash" > build/.sources-hash
fi
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build --parallel "$(nproc)" "${targets[@]}"
