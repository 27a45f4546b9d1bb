#!/usr/bin/env bash
# Move to Bin as a whole program under X, driven by X key events, on photos whose names a
# Bin record must encode (spaces, "%", "%20", "%2F", letters beyond ASCII, a line break),
# one with its tag file; then a trash tool that reads the Bin as every file manager does
# (trash-restore, from trash-cli) puts each one back: every file under its own name, byte
# for byte. A screenshot is kept in build/artifacts for a person to look at.
set -u
bin=$1; data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
command -v trash-restore >/dev/null ||
  { echo "trash-restore missing (Debian package trash-cli, installed by scripts/deps.sh): skipped"; exit 77; }
on_own_screen "$0" "$@"
work_folder
fail() { echo "FAILED: $1"; [ -f "$work/out" ] && cat "$work/out"; exit 1; }
count() { find "$1" -mindepth 1 -maxdepth 1 -printf x | wc -c; }  # a name may hold a line break
echo '{"sortKey": "name"}' >"$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json"

photos=$work/shoot
kept=$work/kept
mkdir -p "$photos" "$kept"
names=("IMG 7 été%20.JPG" "IMG 7 été%20.xmp" "100%.jpg" "a%2Fb.jpg" $'line\nbreak.jpg' "Ω space .jpg")
n=0
for name in "${names[@]}"; do
  n=$((n + 1))
  case $name in
    *.xmp) cp "$data/sidecar/exiftool/$(ls "$data/sidecar/exiftool" | grep -m1 '\.xmp$')" "$photos/$name" ;;
    *) { cat "$data/jpeg/o3_Apple_iPhone5.jpg"; printf 'photo %s' "$n"; } >"$photos/$name" ;;
  esac
  cp "$photos/$name" "$kept/$n"
done

"$bin" --open "$photos" --size 1200x800 >"$work/out" 2>&1 &
app=$!
win=$(xdotool search --sync --onlyvisible --name "^shoot\$" 2>/dev/null | head -n 1)
[ -n "$win" ] || fail "no browser window appeared"
sleep 2
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --window "$win" ctrl+a; sleep 0.3
xdotool key --window "$win" Delete; sleep 1
# To the focused question, not --window: a key sent to a window that closes on it is never
# released.
xdotool key Return
for _ in $(seq 1 50); do [ -z "$(ls -A "$photos")" ] && break; sleep 0.1; done
sleep 0.3
import -window root "$artifacts/bin-toast.png" 2>/dev/null
kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; app=
[ -z "$(ls -A "$photos")" ] || fail "still in the folder: $(ls -A "$photos")"
trash=$XDG_DATA_HOME/Trash
[ "$(count "$trash/files")" -eq ${#names[@]} ] || fail "the Bin holds: $(ls -A "$trash/files")"
[ "$(count "$trash/info")" -eq ${#names[@]} ] || fail "the Bin's records: $(ls -A "$trash/info")"
for place in "$HOME" "$work" "$PWD"; do
  [ ! -e "$place/files" ] && [ ! -e "$place/info" ] || fail "files were put in $place"
done

# trash-restore lists what was binned from the folder and puts back the entry chosen.
cd "$photos" || fail "no folder"
for _ in "${names[@]}"; do
  printf '0\n' | trash-restore "$photos" >>"$work/restore" 2>&1 || fail "trash-restore: $(cat "$work/restore")"
done
n=0
for name in "${names[@]}"; do
  n=$((n + 1))
  cmp -s "$photos/$name" "$kept/$n" || fail "'$name' did not come back as it was: $(ls -A "$photos")"
done
[ "$(count "$photos")" -eq ${#names[@]} ] || fail "the folder holds: $(ls -A "$photos")"
[ -z "$(ls -A "$trash/files")" ] || fail "left in the Bin: $(ls -A "$trash/files")"
echo "${#names[@]} files binned and put back under their own names by trash-restore"
