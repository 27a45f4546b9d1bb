#!/usr/bin/env bash
# The Settings and feedback windows of the real program on an X display.
# "--settings-preview" writes its window-number file and shows a window 400 wide titled
# "Settings"; key 3's pop-up is moved on to the next colour (Pink) with the keyboard, and a
# browser run afterwards writes that colour's name as the label of the next sidecar.
# "--feedback-preview" shows "Contact Quillmoor" with the message ready for typing; Ctrl+Return
# with no address shows the form's complaint, and Escape closes the form and ends the run.
# Screenshots are kept as build/artifacts/settings.png, feedback.png and feedback-status.png.
set -u
bin=$1; data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
on_own_screen "$0" "$@"
work_folder
settings=$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json

# Starts the program with a preview switch and sets `win` to the window number once its file
# is written; checks the window's title and width and keeps a screenshot of it.
preview() {
  local switch=$1 idname=$2 title=$3 width=$4 shot=$5 name
  "$bin" "$switch" 2>"$work/err" &
  app=$!
  wait_for_window "$idname" "$app" || { echo "$switch: no window to drive"; cat "$work/err"; return 1; }
  sleep 1
  name=$(xdotool getwindowname "$win")
  [ "$name" = "$title" ] || { echo "$switch: the window's title is '$name'"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$win")"
  [ "$WIDTH" = "$width" ] || { echo "$switch: the window is $WIDTH wide, not $width"; return 1; }
  import -window "$win" "$artifacts/$shot" || { echo "$switch: screenshot failed"; return 1; }
}

# --- Settings ---
preview --settings-preview settings-window-id Settings 400 settings.png || exit 1
# Focus runs: the card check box, the editing app, then keys 1, 2 and 3.
xdotool windowfocus --sync "$win" 2>/dev/null
for _ in 1 2 3 4; do xdotool key --window "$win" Tab; sleep 0.1; done
xdotool key --window "$win" Down; sleep 0.5
kill "$app"; wait "$app" 2>/dev/null; app=
colours=$(tr -d ' \n' < "$settings" 2>/dev/null)
case $colours in
  *'"tagColours":{"1":"Blue","2":"Red","3":"Pink","4":"Pink","5":"Green","6":"Orange","7":"Purple","8":"Teal","9":"Grey"}'*) ;;
  *) echo "tag colours not stored as expected: $colours"; exit 1 ;;
esac

# The next sidecar written with key 3 carries the new colour's name.
shoot=$work/shoot; mkdir "$shoot"
for n in A B C; do cp "$data/jpeg/o3_Apple_iPhone5.jpg" "$shoot/$n.jpg"; done
"$bin" --open "$shoot" --size 1200x800 >/dev/null 2>&1 &
app=$!
win=$(xdotool search --sync --onlyvisible --name '^shoot$' 2>/dev/null | head -n 1)
[ -n "$win" ] || { echo "no browser window appeared"; exit 1; }
sleep 2
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --window "$win" Right; sleep 0.3
xdotool key --window "$win" 3; sleep 1
kill "$app"; wait "$app" 2>/dev/null; app=
[ -f "$shoot/B.xmp" ] || { echo "no sidecar for the second photo"; ls "$shoot"; exit 1; }
grep -q 'Label="Pink"\|<xmp:Label>Pink<' "$shoot/B.xmp" || { echo "sidecar label is not Pink:"; cat "$shoot/B.xmp"; exit 1; }
if command -v exiftool >/dev/null; then
  label=$(exiftool -s3 -Label "$shoot/B.xmp")
  [ "$label" = "Pink" ] || { echo "exiftool reads the label '$label'"; exit 1; }
fi

# --- Feedback ---
preview --feedback-preview feedback-window-id "Contact Quillmoor" 500 feedback.png || exit 1
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool type --window "$win" --delay 20 "The grid froze after an import."
xdotool key --window "$win" ctrl+Return; sleep 0.5
import -window "$win" "$artifacts/feedback-status.png"
xdotool key --window "$win" Escape 2>/dev/null  # the key's release finds the window gone
for _ in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "Escape did not close the feedback form"; exit 1; fi
wait "$app"; status=$?
[ "$status" = 0 ] || { echo "the run ended with status $status"; cat "$work/err"; exit 1; }
[ ! -e "$(window_file feedback-window-id "$app")" ] || { echo "the window-number file outlived its run"; exit 1; }
app=

# Two runs side by side each name their own window, neither overwriting the other's file.
"$bin" --settings-preview 2>/dev/null &
first=$!
"$bin" --settings-preview 2>/dev/null &
app=$!
wait_for_window settings-window-id "$first" || { kill "$first"; exit 1; }
first_win=$win
wait_for_window settings-window-id "$app" || { kill "$first"; exit 1; }
kill "$first" "$app"; wait "$first" "$app" 2>/dev/null; app=
[ "$first_win" != "$win" ] || { echo "two runs named the same window $win"; exit 1; }
echo "screenshots in $artifacts"
