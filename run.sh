#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillmoor with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh
exec ./build/quillmoor "$@"
