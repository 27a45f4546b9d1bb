#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz (tests then run each briefly).
# Without clang and its runtime the fuzz tests are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "clang or libFuzzer missing: fuzz targets not built"
  exit 0
fi
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLMOOR_FUZZ=ON -DQUILLMOOR_BENCH=OFF >/dev/null
fi
cmake --build build-fuzz --parallel "$(nproc)" --target fuzz_cr2 fuzz_cr3 fuzz_exif_date fuzz_sidecar
