#!/usr/bin/env bash
# Help, the version and a command line that cannot be read are answered on the terminal
# with no display: nothing starts, no window opens, no setting or other file is written.
set -u
bin=$1
readme=$(dirname "$0")/../../README.md
root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache \
       XDG_DATA_HOME=$root/home/.local/share XDG_RUNTIME_DIR=$root/run
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failed=0
fail() { echo "FAIL  $*"; failed=$((failed + 1)); }

# arguments | status | what standard output must hold (a grep pattern; empty: nothing) |
# the whole of standard error (empty: nothing)
cases=(
  "--help|0|^  -h, --help |"
  "-h|0|^  --open <folder> |"
  "--version|0|^Quillmoor [0-9]|"
  "--open /tmp --help|0|^Usage: quillmoor|"
  "--opne|2||quillmoor: unknown switch “--opne”; see --help"
  "--open|2||quillmoor: --open needs <folder>; see --help"
  "--size 1200x800 --bench|2||quillmoor: --bench needs <folder>; see --help"
  "--import-test /card /main|2||quillmoor: --import-test needs <card> <main> <backup>; see --help"
  "Pictures|2||quillmoor: unexpected argument “Pictures”; see --help"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args want out err <<<"$c"
  # shellcheck disable=SC2086 # the arguments are words
  (cd "$root" && "$bin" $args >"$root/out" 2>"$root/err"); status=$?
  [ "$status" -eq "$want" ] || fail "$args: status $status, not $want ($(head -c 300 "$root/err"))"
  if [ -n "$out" ]; then grep -q -- "$out" "$root/out" || fail "$args: no line '$out' on standard output"
  else [ ! -s "$root/out" ] || fail "$args: printed on standard output"; fi
  [ "$(cat "$root/err")" = "$err" ] || fail "$args: standard error says '$(head -c 300 "$root/err")'"
  left=$(find "$root/home" "$root/run" -mindepth 1 | head -n 3)
  [ -z "$left" ] || fail "$args: wrote $left"
done

# Help names every switch the README names, each on a line of its own, and the version is
# the program's own.
"$bin" --help >"$root/help"
named=$(awk '/^## /{keep = ($0 == "## Command-line modes" || $0 == "## Launch options")} keep' "$readme" |
        grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$named" ] || fail "the README names no switch"
for s in $named; do
  [ "$(grep -c -- "^  \(-h, \)\?$s\( \|$\)" "$root/help")" -eq 1 ] || fail "--help has no line of its own for $s"
done

[ $failed -eq 0 ] || { echo "$failed failed"; exit 1; }
echo "all passed"
