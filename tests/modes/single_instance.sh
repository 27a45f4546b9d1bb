#!/usr/bin/env bash
# One copy per user: a second plain launch hands over to the running copy and exits; a
# copy that crashed leaves a socket that the next launch takes over; automated runs keep
# to themselves. Runs on a screen of its own.
set -u
bin=$1
if [ -z "${QUILLMOOR_OWN_SCREEN:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
  QUILLMOOR_OWN_SCREEN=1 exec xvfb-run -a bash "$0" "$@"
fi
work=$(mktemp -d); pids=()
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
       XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Pictures" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
socket=$XDG_RUNTIME_DIR/quillmoor-$(id -u).socket

wait_for_socket() { for _ in $(seq 1 100); do [ -S "$socket" ] && return 0; sleep 0.1; done; return 1; }
# Runs a launch that should end by itself; prints its status, or "running" after 10 s.
finishes() {
  "$@" 2>/dev/null & local p=$!
  for _ in $(seq 1 100); do kill -0 "$p" 2>/dev/null || { wait "$p"; echo $?; return; }; sleep 0.1; done
  kill -9 "$p"; echo running
}

"$bin" 2>/dev/null & first=$!; pids+=("$first")
wait_for_socket || { echo "the first copy does not listen"; exit 1; }
[ "$(finishes "$bin")" = 0 ] || { echo "a second plain launch did not hand over and exit 0"; exit 1; }
kill -0 "$first" 2>/dev/null || { echo "the first copy ended"; exit 1; }

# An automated run starts on its own even with a copy running.
"$bin" --size 1200x800 2>/dev/null & auto=$!; pids+=("$auto")
sleep 1.5
kill -0 "$auto" 2>/dev/null || { echo "an automated run handed over instead of starting"; exit 1; }
kill "$auto"

# A crashed copy's socket is taken over by the next plain launch.
kill -9 "$first"; wait "$first" 2>/dev/null
"$bin" 2>/dev/null & third=$!; pids+=("$third")
sleep 1.5
kill -0 "$third" 2>/dev/null || { echo "a launch after a crash did not start"; exit 1; }
[ "$(finishes "$bin")" = 0 ] || { echo "the copy after a crash does not answer"; exit 1; }
echo "single instance: 4 checks passed"
