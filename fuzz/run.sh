#!/usr/bin/env bash
# One short fuzz run as a test: <fuzzer binary> <seconds> <seed files or folders...>.
# Skipped (77) when the fuzz build is absent; a crash, leak or hang fails the test.
set -euo pipefail
bin=$(readlink -m "$1") seconds=$2
shift 2
[ -x "$bin" ] || { echo "no fuzz build ($bin); run scripts/fuzz.sh"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
for seed in "$@"; do cp -r "$seed" "$work/corpus/" 2>/dev/null || true; done
cd "$work"
# Not exec: the trap removes the work folder once the fuzzer ends.
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
  -print_final_stats=1 corpus
