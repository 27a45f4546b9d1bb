#!/usr/bin/env bash
# The command-line modes end the process with their own status, before any window.
set -u
bin=$1
home=$(mktemp -d); trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
out=$("$bin" --selftest --bench /nonexistent 2>/dev/null); status=$?
[ $status -eq 0 ] || { echo "selftest exited $status"; exit 1; }
last=$(printf '%s\n' "$out" | tail -n 1)
[ "$last" = "All checks passed" ] || { echo "unexpected summary: $last"; exit 1; }
echo "1 passed, 0 failed"
