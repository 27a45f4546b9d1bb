#!/usr/bin/env bash
# "--import-preview" as a whole program on a generated card folder under Xvfb: the ready
# screen changes nothing; "importing" copies slowly into two folders and ends on the done
# screen, with receipts and records in the folders and the history in a temporary folder,
# never the user's, which goes when the preview quits; Stop in the middle leaves only
# whole, checked copies under real names.
# A card file that changes during an import is reported, not copied, and a name the scan
# cannot read is named on the done screen as not accounted for. Screenshots of the screens
# (ready with a blocking check; importing; done clean, stopped, with a failure and short
# of what the card holds) are kept in build/artifacts.
set -u
bin=$1
source "$(dirname "$0")/common.bash"
on_own_screen "$0" "$@"
command -v convert >/dev/null || { echo "ImageMagick missing: skipped"; exit 77; }
work_folder
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
echo '{"importMain": "/nowhere", "migratedFromWisp": true}' > "$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json"
settings=$(sha256sum "$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json")
src=$work/card
mkdir -p "$src/DCIM/100TEST"
# Real pictures (so the screens show thumbnails), each of a different size.
colours=("" "#3a6ea5-#f4a261" "#2a9d8f-#e9c46a" "#264653-#e76f51" "#6d597a-#eaac8b")
for n in 1 2 3 4; do
  convert -size $((1200 + 300 * n))x$((800 + 200 * n)) "gradient:${colours[$n]}" -attenuate 0.6 +noise Gaussian \
          -quality 95 "$src/DCIM/100TEST/IMG_000$n.JPG" || { echo "could not make the card's photos"; exit 1; }
done
before=$(cd "$src" && find . -type f -printf '%p %s %T@\n' | sort; find . -type f -exec sha256sum {} + | sort)
fail() { echo "$1"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

# Starts a preview and sets $win once its window-number file is written.
preview() {
  "$bin" --import-preview "$@" 2>"$work/err" &
  app=$!
  wait_for_window import-window-id "$app" || fail "the preview gave no window to drive"
}
# Waits up to $2 tenths of a second for the window title to match $1.
title_is() {
  for _ in $(seq 1 "$2"); do
    name=$(xdotool getwindowname "$win" 2>/dev/null)
    [[ "$name" =~ $1 ]] && return 0
    sleep 0.1
  done
  return 1
}
# Quits the preview as the system asks a program to (SIGTERM): it ends cleanly, taking its
# temporary history folder and its window-number file with it.
stop() {
  local status
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; status=$?
  [ "$status" = 0 ] || fail "the preview ended with status $status"
  ! ls -d "$TMPDIR"/quillmoor-preview-history-* >/dev/null 2>&1 || fail "the preview left $(ls -d "$TMPDIR"/quillmoor-preview-history-*)"
  [ ! -e "$(window_file import-window-id "$app")" ] || fail "the window-number file outlived the preview"
  app=
}

# The ready screen: nothing is made and no setting changes. Its backup is on a drive that
# is not plugged in, which blocks the import.
preview ready --source "$src" --main "$work/main" --backup /mnt/BACKUP_DRIVE_GONE/Photos --folder Shoot
title_is '^Import$' 50 || fail "ready window title is '$name'"
sleep 1.5
import -window "$win" "$artifacts/import-ready.png" || fail "screenshot failed"
stop
[ ! -e "$work/main" ] || fail "the ready screen made $work/main"

# A whole import into two folders, 2.5 s per photo.
preview importing --source "$src" --main "$work/main" --backup "$work/backup" --folder Shoot
title_is '^Import · [0-4] of 4$' 100 || fail "no progress in the title (it is '$name')"
sleep 3
import -window "$win" "$artifacts/import-importing.png"
title_is '^Import finished$' 400 || fail "the import did not finish (title '$name')"
sleep 0.5
import -window "$win" "$artifacts/import-done.png"
history=$(ls "$TMPDIR"/quillmoor-preview-history-*/import-history.jsonl 2>/dev/null | head -n 1)
[ -n "$history" ] && [ "$(wc -l < "$history")" = 1 ] || fail "no preview history in the temporary folder"
grep -q '"copied":4' "$history" || fail "history line: $(cat "$history")"
stop
for d in main backup; do
  for n in 1 2 3 4; do cmp -s "$src/DCIM/100TEST/IMG_000$n.JPG" "$work/$d/Shoot/IMG_000$n.JPG" || fail "$d copy of IMG_000$n differs"; done
  [ "$(wc -l < "$work/$d/Shoot/.quillmoor-imports.jsonl")" = 4 ] || fail "$d record has not 4 lines"
  [ "$(ls "$work/$d/Shoot/"Quillmoor\ Import\ *.txt | wc -l)" = 1 ] || fail "$d has not one receipt"
done
[ ! -e "$XDG_DATA_HOME/Quillmoor/import-history.jsonl" ] || fail "the preview wrote the user's import history"
[ "$(sha256sum "$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json")" = "$settings" ] || fail "settings changed"
after=$(cd "$src" && find . -type f -printf '%p %s %T@\n' | sort; find . -type f -exec sha256sum {} + | sort)
[ "$before" = "$after" ] || fail "the source changed"

# Stop after the first photo: the button sits at the bottom right of the importing screen.
preview importing --source "$src" --main "$work/stopped" --folder Shoot
title_is '^Import · 0 of 4$' 100 || fail "no progress in the title (it is '$name')"
sleep 1
xdotool mousemove --window "$win" 1100 766 click 1
title_is '^Import finished$' 200 || fail "Stop did not end the import (title '$name')"
sleep 0.5
import -window "$win" "$artifacts/import-done-stopped.png"
stop
copies=0
for f in "$work/stopped/Shoot"/* "$work/stopped/Shoot"/.[!.]*; do
  [ -e "$f" ] || continue
  name=$(basename "$f")
  case "$name" in
    .quillmoor-imports.jsonl|Quillmoor\ Import\ *.txt) ;;
    *.quillmoor-partial) fail "a partial copy was left: $name" ;;
    *) cmp -s "$f" "$src/DCIM/100TEST/$name" || fail "$name is not a whole copy"; copies=$((copies + 1)) ;;
  esac
done
[ "$copies" -ge 1 ] && [ "$copies" -lt 4 ] || fail "stopping left $copies copies"
grep -q "the import stopped first" "$work/stopped/Shoot/"Quillmoor\ Import\ *.txt || fail "receipt does not say it stopped"
# A card file that grows while the import runs is not copied, and the done screen says so.
cp -a "$src" "$work/card2"
preview importing --source "$work/card2" --main "$work/failed" --folder Shoot
title_is '^Import · [1-3] of 4$' 200 || fail "no progress in the title (it is '$name')"
head -c 1000 /dev/urandom >> "$work/card2/DCIM/100TEST/IMG_0004.JPG"
title_is '^Import finished$' 400 || fail "the import with a failure did not finish (title '$name')"
sleep 0.5
import -window "$win" "$artifacts/import-done-failures.png"
stop
[ ! -e "$work/failed/Shoot/IMG_0004.JPG" ] || fail "a file that changed on the card was kept"
cmp -s "$src/DCIM/100TEST/IMG_0003.JPG" "$work/failed/Shoot/IMG_0003.JPG" || fail "IMG_0003 was not copied"
# A name that is not valid UTF-8 cannot be copied by name: the rest is copied, the receipt
# counts and lists it, and the done screen says the card is not all accounted for.
cp -a "$src" "$work/card3"
touch "$work/card3/DCIM/100TEST/BAD_"$'\xff'".JPG"
preview importing --source "$work/card3" --main "$work/short" --folder Shoot
title_is '^Import finished$' 400 || fail "the import short of a name did not finish (title '$name')"
sleep 0.5
import -window "$win" "$artifacts/import-done-shortfall.png"
stop
for n in 1 2 3 4; do cmp -s "$src/DCIM/100TEST/IMG_000$n.JPG" "$work/short/Shoot/IMG_000$n.JPG" || fail "IMG_000$n was not copied beside the unreadable name"; done
receipt=$(cat "$work/short/Shoot/"Quillmoor\ Import\ *.txt)
printf '%s\n' "$receipt" | grep -qxF '  DCIM/100TEST/BAD_\xFF.JPG  not copied (its name isn'"'"'t valid UTF-8 text)' || fail "the receipt does not list the unreadable name on one line"
printf '%s\n' "$receipt" | grep -qx 'Not copied:             1' || fail "the receipt does not count the unreadable name"
echo "import preview: passed (screenshots in $artifacts)"
