#!/usr/bin/env bash
# Help, the version and a command line that cannot be read are answered on the terminal
# with no display: nothing starts, no window opens, no setting or other file is written. A
# start with no display to open a window on says so in one line, having written nothing.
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
# An X display number that no server holds.
free_display() {
  local n=900
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo "$n"
}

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
  "Pictures|2||quillmoor: “Pictures” is not a folder; see --help"
  "home home|2||quillmoor: unexpected argument “home”; see --help"
  "--expect-new abc|2||quillmoor: --expect-new takes <count>, not “abc”; see --help"
  "--import-test /card /main /backup --expect-new abc|2||quillmoor: --expect-new takes <count>, not “abc”; see --help"
  "--size big|2||quillmoor: --size takes <width>x<height>, not “big”; see --help"
  "--view grid|2||quillmoor: --view takes full, not “grid”; see --help"
  "--selftest home|2||quillmoor: unexpected argument “home”; see --help"
  # A start that reads well but finds no display says so, having written nothing.
  "--demo|1||quillmoor: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)"
  "home|1||quillmoor: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)"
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

# A display that does not answer, or a platform Qt cannot load, is no display either.
for display in "DISPLAY=:$(free_display)" "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=quillmoor-none"; do
  # shellcheck disable=SC2086 # the assignments are words
  (cd "$root" && env $display "$bin" --demo >"$root/out" 2>"$root/err"); status=$?
  [ "$status" -eq 1 ] || fail "$display: status $status, not 1 ($(head -c 300 "$root/err"))"
  [ ! -s "$root/out" ] || fail "$display: printed on standard output"
  [ "$(wc -l <"$root/err")" -eq 1 ] && grep -q '^quillmoor: no display to open a window on (.\+)$' "$root/err" ||
    fail "$display: standard error says '$(head -c 300 "$root/err")'"
  left=$(find "$root/home" "$root/run" -mindepth 1 | head -n 3)
  [ -z "$left" ] || fail "$display: wrote $left"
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
