#!/usr/bin/env bash
# Quitting by its key while a browser window has a sheet up, as a whole program under X
# driven by X key events: Ctrl+Q with the rename sheet up ends the program and renames
# nothing; Ctrl+Q during a long copy, with its progress sheet up, asks whether to stop,
# and "Stop and Quit" ends the program once the file in hand is whole, leaving only whole
# copies under their names and no half-written file. Screenshots of the sheet and the
# question are kept in build/artifacts.
set -u
bin=$1; data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
on_own_screen "$0" "$@"
work_folder
fail() { echo "$1"; cat "$work/out" 2>/dev/null; import -window root "$artifacts/quit-with-sheet-failed.png" 2>/dev/null; exit 1; }
settings=$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json
jpeg=$data/jpeg/o3_Apple_iPhone5.jpg
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }

# Starts the browser on $1 and sets $win to its window.
browse() {
  "$bin" --open "$1" --size 1200x800 >"$work/out" 2>&1 &
  app=$!
  win=$(xdotool search --sync --onlyvisible --name "^$(basename "$1")\$" 2>/dev/null | head -n 1)
  [ -n "$win" ] || fail "no browser window appeared"
  sleep 2
  xdotool windowfocus --sync "$win" 2>/dev/null
}
# The program's visible windows other than those given, one a line.
other_windows() {
  local skip=$(printf '%s\n' "$@")
  xdotool search --onlyvisible --pid "$app" 2>/dev/null | grep -vxF "$skip"
}
# Waits up to $1 tenths of a second for another window than those given and sets $found to it.
wait_window() {
  local tenths=$1; shift
  found=
  for _ in $(seq 1 "$tenths"); do
    found=$(other_windows "$@" | head -n 1)
    [ -n "$found" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to $1 tenths of a second for the program to end and sets $status to its exit status.
wait_end() {
  for _ in $(seq 1 "$1"); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && return 1
  wait "$app"; status=$?; app=
  return 0
}

# Ctrl+Q with the rename sheet up: the sheet goes, the program ends, no file is renamed.
shoot=$work/shoot
mkdir -p "$shoot"
for n in 1 2 3; do cp "$jpeg" "$shoot/IMG_000$n.jpg"; done
echo '{"sortKey": "name"}' > "$settings"
before=$(listing "$shoot")
browse "$shoot"
xdotool key --window "$win" ctrl+a; sleep 0.3
xdotool key --window "$win" ctrl+shift+r
wait_window 50 "$win" || fail "Ctrl+Shift+R showed no rename sheet"
sheet=$found
sleep 0.5
import -window root "$artifacts/quit-rename-sheet.png" 2>/dev/null
xdotool windowfocus --sync "$sheet" 2>/dev/null
xdotool key ctrl+q
wait_end 50 || fail "Ctrl+Q with the rename sheet up did not end the program"
[ "$status" = 0 ] || fail "the program ended with $status"
[ "$(listing "$shoot")" = "$before" ] || fail "quitting from the rename sheet changed the folder"

# A copy long enough to be under way when Ctrl+Q comes: photos padded to 64 MB (the
# padding takes no room in the source folder, only in the copies).
big=$work/big; dst=$work/dst
count=40
mkdir -p "$big" "$dst"
for n in $(seq -w 1 $count); do cp "$jpeg" "$big/IMG_10$n.jpg"; truncate -s 64M "$big/IMG_10$n.jpg"; done
echo '{"sortKey": "name", "verifyCopies": true}' > "$settings"
browse "$big"
copy_all_by_panel "$win" "$count" "$dst" || fail "no folder panel"
# The progress sheet, once the copy has begun.
for _ in $(seq 1 100); do [ -n "$(ls -A "$dst")" ] && break; sleep 0.1; done
[ -n "$(ls -A "$dst")" ] || fail "the copy did not start"
wait_window 30 "$win" || fail "no progress sheet"
sheet=$found
xdotool windowfocus --sync "$sheet" 2>/dev/null
xdotool key ctrl+q
wait_window 50 "$win" "$sheet" || fail "Ctrl+Q during the copy asked nothing"
question=$found
sleep 0.3
import -window root "$artifacts/quit-copy-question.png" 2>/dev/null
kill -0 "$app" 2>/dev/null || fail "the program ended without waiting for the answer"
# "Keep Copying" is the default; the other button is a Tab away.
xdotool windowfocus --sync "$question" 2>/dev/null
xdotool key Tab; sleep 0.2
xdotool key space
wait_end 600 || fail "Stop and Quit did not end the program within a minute"
[ "$status" = 0 ] || fail "the program ended with $status"
copied=$(ls "$dst" | wc -l)
[ "$copied" -lt "$count" ] || fail "the copy ran to its end: Stop and Quit stopped nothing"
for f in "$dst"/*; do
  [ -e "$f" ] || continue
  cmp -s "$f" "$big/$(basename "$f")" || fail "$(basename "$f") is not a whole copy"
done
[ -z "$(ls -A "$dst" | grep '^\.')" ] || { ls -A "$dst"; fail "a half-written file was left behind"; }
echo "quit with a sheet up: 2 passed, 0 failed ($copied of $count copied before stopping)"
