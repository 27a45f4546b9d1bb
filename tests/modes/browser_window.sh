#!/usr/bin/env bash
# The browser window on a folder of sample photos with content of 1440 x 900 under its menu
# bar: "--debug-layout" writes its window-number file, and a screenshot of that window is
# kept as build/artifacts/browser-1440x900.png. Then an empty folder with "--view full"
# shows the empty-folder text in the grid. Runs on a screen of its own (Xvfb, 1920 x 1200)
# so that 1440 x 900 fits.
set -u
bin=$1
data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
on_own_screen "$0" "$@"
work_folder
mkdir "$work/photos" "$work/empty"
cp "$data"/jpeg/*.jpg "$data"/raw/cr3/* "$data"/raw/cr2/* "$data"/heic/* "$data"/other/* "$work/photos/" 2>/dev/null

"$bin" --open "$work/photos" --size 1440x900 --debug-layout 2>"$work/err" &
app=$!
wait_for_window window-id "$app" || { cat "$work/err"; exit 1; }
grep -q '^window (' "$work/err" && grep -q '^gridScroll (' "$work/err" || { echo "layout lines missing"; cat "$work/err"; exit 1; }
sleep 0.5
import -window "$win" "$artifacts/browser-1440x900.png" || { echo "screenshot failed"; exit 1; }
# The size asked is the content's; the menu bar comes on top of it.
content_below_menu_bar() { [ "$1" = "$3" ] && [ "$2" -gt "$4" ] && [ "$2" -le $(($4 + 60)) ]; }
read -r w h <<<"$(identify -format '%w %h' "$artifacts/browser-1440x900.png")"
content_below_menu_bar "$w" "$h" 1440 900 || { echo "window is ${w}x$h, not 1440 x 900 and a menu bar"; exit 1; }
name=$(xdotool getwindowname "$win")
[ "$name" = "photos" ] || { echo "window title is '$name'"; exit 1; }
kill "$app"; wait "$app" 2>/dev/null; app=

"$bin" --open "$work/empty" --view full --size 1200x800 2>/dev/null &
app=$!
win=$(xdotool search --sync --limit 1 --name '^empty$' 2>/dev/null | head -n 1)
[ -n "$win" ] || { echo "no window for the empty folder"; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
content_below_menu_bar "$WIDTH" "$HEIGHT" 1200 800 || { echo "window is ${WIDTH}x${HEIGHT}, not 1200 x 800 and a menu bar"; exit 1; }
import -window "$win" "$artifacts/browser-empty.png"
echo "screenshots in $artifacts"
