#!/usr/bin/env bash
# The menu bar's keys in the real program under Xvfb: Ctrl+O opens another folder, Ctrl+T
# a new tab (which opens a third folder), Ctrl+W closes that tab and then the window,
# which ends the program; Show Load Times chosen twice from the View menu leaves
# "showTimings" false in the settings file. Screenshots of every menu are kept in
# build/artifacts.
set -u
bin=$1
source "$(dirname "$0")/common.bash"
on_own_screen "$0" "$@"
work=$(mktemp -d); pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
private_home "$work"
settings=$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json
echo '{"migratedFromWisp": true}' > "$settings"
for f in menu-first menu-second menu-third; do mkdir -p "$work/$f"; done
artifacts=$(dirname "$bin")/artifacts
mkdir -p "$artifacts"
fail() { echo "$1"; [ -f "$work/err" ] && cat "$work/err"; import -window root "$artifacts/menu-failed.png" 2>/dev/null; exit 1; }

# Waits up to $2 tenths of a second for the browser window's title to be $1.
title_is() {
  for _ in $(seq 1 "$2"); do
    name=$(xdotool getwindowname "$win" 2>/dev/null)
    [ "$name" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
keys() { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key --delay 80 "$@"; }
# Ctrl+O, then the folder typed into the open panel's name field and Return.
open_folder() {
  keys ctrl+o
  local panel=
  for _ in $(seq 1 50); do
    panel=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$win" | head -n 1)
    [ -n "$panel" ] && break
    sleep 0.1
  done
  [ -n "$panel" ] || fail "Ctrl+O opened no panel"
  sleep 0.5
  xdotool type --delay 20 "$1"
  xdotool key Return
}
setting() { python3 -c "import json,sys; print(json.load(open(sys.argv[1])).get('showTimings'))" "$settings"; }

"$bin" --open "$work/menu-first" --size 1200x800 2>"$work/err" &
pid=$!
win=$(xdotool search --sync --onlyvisible --name '^menu-first$' 2>/dev/null | head -n 1)
[ -n "$win" ] || fail "no browser window appeared"
sleep 1

# Every menu, as a person sees it.
for m in q f e v w h; do
  keys alt+$m; sleep 0.6
  import -window root "$artifacts/menu-$m.png" || fail "screenshot failed"
  xdotool key Escape; sleep 0.3
done

open_folder "$work/menu-second"
title_is menu-second 50 || fail "Ctrl+O did not open the second folder (title '$name')"

keys ctrl+t
sleep 1
open_folder "$work/menu-third"
title_is menu-third 50 || fail "the new tab did not open the third folder (title '$name')"
import -window root "$artifacts/menu-tabs.png"
keys ctrl+w
title_is menu-second 50 || fail "Ctrl+W did not close the tab (title '$name')"
kill -0 "$pid" 2>/dev/null || fail "Ctrl+W closed the whole program"

# Show Load Times is the item above the last one of the View menu: Up from the first
# item, which keyboard opening highlights, wraps round to the last.
for want in True False; do
  keys alt+v; sleep 0.5
  xdotool key --delay 80 Up Up Return; sleep 0.5
  [ "$(setting)" = "$want" ] || fail "after choosing Show Load Times, showTimings is $(setting), not $want"
done

keys ctrl+w
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+W on the last tab did not close the window and end the program"
wait "$pid"; status=$?; pid=
[ "$status" = 0 ] || fail "the program ended with $status"
echo "menu keys: 6 checks passed"
