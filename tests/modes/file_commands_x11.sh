#!/usr/bin/env bash
# The browser's file commands as a whole program under X, driven by X key events:
# "--rename-preview" opens the rename sheet on a folder, writes its window number and changes
# no file and no setting; E hands photos with hostile names to a stand-in editing application
# (a desktop file of this test that records its arguments) as they are, and no name runs as
# a command; Ctrl+Shift+C copies with verification through the folder panel and the progress
# sheet; a copy killed outright leaves a hidden file that the next copy into that folder
# removes, and one stopped by SIGHUP leaves none. Screenshots are kept in build/artifacts
# for a person to look at.
set -u
bin=$1; data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
on_own_screen "$0" "$@"
work_folder
fail() { echo "$1"; exit 1; }
settings=$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json
jpeg=$data/jpeg/o3_Apple_iPhone5.jpg
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }
stop() { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; app=; }
# Starts the browser on $1 with the rest as switches and sets $win to its window.
browse() {
  local folder=$1; shift
  "$bin" --open "$folder" --size 1200x800 "$@" >"$work/out" 2>&1 &
  app=$!
  win=$(xdotool search --sync --onlyvisible --name "^$(basename "$folder")\$" 2>/dev/null | head -n 1)
  [ -n "$win" ] || fail "no browser window appeared"
  sleep 2
  xdotool windowfocus --sync "$win" 2>/dev/null
}

# --rename-preview: the sheet and its window number; nothing renamed, no template stored.
shoot=$work/shoot
mkdir -p "$shoot"
for n in 1 2 3 4 5 6 7; do cp "$jpeg" "$shoot/IMG_041$n.jpg"; done
echo '{"sortKey": "name"}' > "$settings"
before=$(listing "$shoot")
browse "$shoot" --rename-preview
wait_for_window rename-window-id "$app" || fail "the rename preview gave no window to drive"
sleep 0.5
import -window root "$artifacts/rename-preview.png" 2>/dev/null
stop
[ "$(listing "$shoot")" = "$before" ] || fail "the rename preview changed the folder"
! grep -q '"rename' "$settings" || fail "the rename preview stored a template: $(cat "$settings")"

# E on names a shell would run or a program would read as an option: they arrive as they are.
odd=$work/odd
mkdir -p "$odd"
cp "$jpeg" "$odd/\$(touch pwned).jpg"; cp "$jpeg" "$odd/-rf.jpg"
record=$work/edited.txt
mkdir -p "$work/apps"
cat > "$work/apps/stand-in.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Stand-in Editor
Exec=$work/apps/record %F
EOF
printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > %s\n' "$record" > "$work/apps/record"
chmod +x "$work/apps/record"
printf '{"sortKey": "name", "editorApp": "%s"}\n' "$work/apps/stand-in.desktop" > "$settings"
browse "$odd"
xdotool key --window "$win" ctrl+a; sleep 0.3
xdotool key --window "$win" e
for _ in $(seq 1 50); do [ -s "$record" ] && break; sleep 0.1; done
stop
[ -s "$record" ] || fail "the editing application was not started"
expected=$(printf '%s\n' "$odd/\$(touch pwned).jpg" "$odd/-rf.jpg" | sort)
[ "$(sort "$record")" = "$expected" ] || { echo "the application got:"; cat "$record"; fail "names changed on the way"; }
for place in "$odd" "$HOME" "$PWD" "$work/apps" /tmp; do
  [ ! -e "$place/pwned" ] || fail "a file name ran as a command"
done

# Copy three photos with verification through the panel and the progress sheet.
dst=$work/dst
mkdir -p "$dst"
echo '{"sortKey": "name", "verifyCopies": true}' > "$settings"
browse "$shoot"
copy_all_by_panel "$win" 7 "$dst" "$artifacts/copy-panel.png" || fail "no folder panel"
for _ in $(seq 1 100); do [ "$(ls "$dst" | wc -l)" = 7 ] && break; sleep 0.1; done
sleep 0.3
import -window root "$artifacts/copy-toast.png" 2>/dev/null
stop
[ "$(ls "$dst" | wc -l)" = 7 ] || { ls -A "$dst"; fail "the copy did not arrive"; }
for f in "$shoot"/*; do cmp -s "$f" "$dst/$(basename "$f")" || fail "$(basename "$f") differs"; done
[ -z "$(ls -A "$dst" | grep '^\.')" ] || fail "hidden files were left behind"
grep -q "\"lastDestination\": *\"$dst\"" "$settings" || fail "the destination was not remembered"

# A copy killed outright leaves its hidden file; the next copy into that folder removes it,
# and a copy stopped by SIGHUP (a closed terminal) finishes the photo in hand and leaves
# nothing hidden: every photo that arrived is whole.
big=$work/big; dst=$work/dst-big
mkdir -p "$big" "$dst"
for n in 1 2 3 4 5; do head -c $((48000000 + n)) /dev/urandom > "$big/IMG_050$n.jpg"; done
hidden() { ls -A "$dst" | grep '^\.quillmoor-copy-'; }
for signal in KILL HUP; do
  left=$(hidden)
  browse "$big"
  # A fast drive copies all five before a poll after the panel would see one under way: a
  # watcher started first freezes the program (SIGSTOP) as soon as a copy's hidden file shows.
  rm -f "$work/writing"
  (
    for _ in $(seq 1 6000); do
      name=$(hidden | grep -vxF "$left" | head -n 1)
      if [ -n "$name" ]; then kill -STOP "$app"; echo "$name" > "$work/writing"; exit 0; fi
      sleep 0.005
    done
  ) &
  watcher=$!
  copy_all_by_panel "$win" 5 "$dst" || fail "SIG$signal: no folder panel"
  wait "$watcher"
  writing=$(cat "$work/writing" 2>/dev/null)
  [ -n "$writing" ] || fail "SIG$signal: no copy under way"
  kill -"$signal" "$app"
  kill -CONT "$app" 2>/dev/null
  for _ in $(seq 1 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "SIG$signal: the program did not end within 30 s"
  wait "$app" 2>/dev/null; app=
  if [ "$signal" = KILL ]; then
    [ -e "$dst/$writing" ] || fail "a copy killed outright left no hidden file to clear"
  else
    [ -z "$(ls -A "$dst" | grep '^\.')" ] || fail "SIGHUP: hidden files were left: $(ls -A "$dst" | grep '^\.')"
  fi
done
copies=$(ls "$dst" | wc -l)
[ "$copies" -ge 1 ] && [ "$copies" -lt 5 ] || fail "the stopped copies left $copies photos"
for f in "$dst"/*; do cmp -s "$f" "$big/$(basename "$f")" || fail "$(basename "$f") is not a whole copy"; done
echo "4 passed, 0 failed"
