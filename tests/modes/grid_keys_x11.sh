#!/usr/bin/env bash
# The real program on an X display, driven by X key events: an arrow moves to the second
# photo, "1" tags it, and exiftool reads the tag back from its sidecar. Screenshots of the
# grid and of the full view are left in the working folder for a person to look at.
set -u
bin=$1; data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
[ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || { echo "needs an X display and xdotool"; exit 77; }
home=$(mktemp -d); shoot=$(mktemp -d)
app=
cleanup() { [ -n "$app" ] && kill "$app" 2>/dev/null; rm -rf "$home" "$shoot"; }
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
       XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME"
echo '{"sortKey": "name"}' > "$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json"
for n in A B C; do cp "$data/jpeg/o3_Apple_iPhone5.jpg" "$shoot/$n.jpg"; done

"$bin" --open "$shoot" --size 1200x800 >/dev/null 2>&1 &
app=$!
win=$(xdotool search --sync --onlyvisible --name "$(basename "$shoot")" 2>/dev/null | head -n 1)
[ -n "$win" ] || { echo "no browser window appeared"; exit 1; }
sleep 2
shots=${QUILLMOOR_SHOTS:-$PWD}
command -v import >/dev/null && import -window root "$shots/grid_keys_grid.png" 2>/dev/null
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --window "$win" Right; sleep 0.3
xdotool key --window "$win" 1; sleep 0.3
xdotool key --window "$win" Return; sleep 1.5
command -v import >/dev/null && import -window root "$shots/grid_keys_full.png" 2>/dev/null
xdotool key --window "$win" Escape; sleep 0.5
kill "$app"; wait "$app" 2>/dev/null; app=

[ -f "$shoot/B.xmp" ] || { echo "no sidecar for the second photo"; ls "$shoot"; exit 1; }
[ ! -f "$shoot/A.xmp" ] || { echo "the first photo was tagged too"; exit 1; }
if command -v exiftool >/dev/null; then
  class=$(exiftool -s3 -n -ColorClass "$shoot/B.xmp")
  label=$(exiftool -s3 -Label "$shoot/B.xmp")
  [ "$class" = "1" ] || { echo "ColorClass is '$class'"; exit 1; }
  [ "$label" = "Blue" ] || { echo "Label is '$label'"; exit 1; }
fi
echo "1 passed, 0 failed"
