#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not its tests) and starts it with the
# given arguments.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh quillmoor
exec ./build/quillmoor "$@"
