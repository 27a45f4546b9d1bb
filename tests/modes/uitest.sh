#!/usr/bin/env bash
# "--uitest" on a generated folder of eight photos, on a screen of its own: every check line
# passes, the summary says so and the run exits 0; afterwards the first photo and its
# sidecar are in the Bin, the other photos have their names back, the settings are as the
# run leaves them, and the stand-in editing application it started has been ended. Then an
# empty folder gives failures and status 1, without "--open" the run refuses at once, and a
# run stopped by SIGTERM or SIGHUP says so and ends with 128 + the signal's number.
set -u
bin=$1
source "$(dirname "$0")/common.bash"
on_own_screen "$0" "$@"
command -v convert >/dev/null || { echo "ImageMagick missing: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
private_home "$work"
mkdir -p "$XDG_DATA_HOME/applications"
settings=$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json
fail() { echo "FAILED: $*"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

# The stand-in editing application: notes what it was given, then waits until it is ended.
cat >"$work/editor.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/editor-args"
trap 'echo ended >"$work/editor-ended"; kill \$sleeper 2>/dev/null; exit 0' TERM
sleep 60 & sleeper=\$!
wait \$sleeper
EOF
chmod +x "$work/editor.sh"
cat >"$XDG_DATA_HOME/applications/quillmoor-uitest-editor.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Stand-in Editor
Exec=$work/editor.sh %F
MimeType=image/jpeg;
EOF

# p01 is large enough to pan at 150 %; the others are ordinary photos. No sidecars, no
# partner files, and the names the rename gives ("ui-0001.jpg"…) sort after all of them.
photos=$work/photos
mkdir "$photos" "$work/empty"
convert -size 3000x2000 gradient:'#446688'-'#ddcc99' -quality 80 "$photos/p01.jpg"
convert -size 1200x800 gradient:'#884444'-'#99ccdd' -quality 80 "$photos/p02.jpg"
for n in 3 4 5 6 7 8; do cp "$photos/p02.jpg" "$photos/p0$n.jpg"; done
printf '{"sortKey": "name", "sortAscending": true, "showInfo": true, "thumbSize": 170}' >"$settings"

run() {  # folder, then the program's exit status in $status and its lines in $work/err
  timeout 120 "$bin" --open "$1" --uitest --size 1400x900 2>"$work/err" >/dev/null
  status=$?
}

# Check lines expected to fail: none now that every command the run drives is built.
not_built=()

start=$(date +%s)
run "$photos"
seconds=$(( $(date +%s) - start ))
lines=$(grep -a -E '^(PASS|FAIL)  ' "$work/err")
count=$(printf '%s\n' "$lines" | grep -c .)
failed=$(printf '%s\n' "$lines" | grep '^FAIL  ' | sed 's/^FAIL  //')
expected=$(printf '%s\n' "${not_built[@]}" | grep .)
[ "$count" -eq 43 ] || fail "$count check lines, not 43"
[ "$failed" = "$expected" ] || fail "checks failed:"$'\n'"$failed"
printf '%s\n' "$lines" | head -n 2 | grep -q '^PASS  opens in thumbnail view with 8 photos$' || fail "first line"
grep -q '^PASS  tag saved to p01.xmp$' "$work/err" || fail "no 'tag saved to p01.xmp'"
grep -q '^PASS  Ctrl+Z puts the old names back (\["p08.jpg", "p07.jpg", "p06.jpg"\])$' "$work/err" ||
  fail "the names put back are not p08, p07, p06"
grep -q "\"sortKey\": *\"name\"" "$settings" || fail "sortKey is not name: $(cat "$settings")"
grep -q "\"sortAscending\": *false" "$settings" || fail "sortAscending is not false: $(cat "$settings")"
# The size keys store sizes that give whole columns: the size that gives the starting
# columns again (the check lines say the columns came back), not the 170 written here.
grep -q "\"thumbSize\": *[0-9]" "$settings" || fail "thumbSize was not stored: $(cat "$settings")"
grep -q "quillmoor-uitest-editor.desktop" "$settings" || fail "editorApp is not the stand-in: $(cat "$settings")"

if [ ${#not_built[@]} -gt 0 ]; then
  [ "$(grep -a '^UI test: ' "$work/err")" = "UI test: ${#not_built[@]} failed" ] || fail "wrong summary"
  [ $status -eq 1 ] || fail "exit status $status with failed checks"
  [ "$(cd "$photos" && ls | tr '\n' ' ')" = "p01.jpg p01.xmp p02.jpg p03.jpg p04.jpg p05.jpg p06.jpg p07.jpg p08.jpg " ] ||
    fail "the folder holds: $(ls "$photos")"
  echo "$((43 - ${#not_built[@]})) checks passed in ${seconds} s; ${#not_built[@]} wait for commands not built yet"
else
  [ "$(grep -a '^UI test: ' "$work/err")" = "UI test: all passed" ] || fail "no 'UI test: all passed'"
  [ $status -eq 0 ] || fail "exit status $status"
  trash=$XDG_DATA_HOME/Trash
  for f in p01.jpg p01.xmp; do
    [ -f "$trash/files/$f" ] && [ -f "$trash/info/$f.trashinfo" ] || fail "$f is not in the Bin"
  done
  [ "$(cd "$photos" && ls | tr '\n' ' ')" = "p02.jpg p03.jpg p04.jpg p05.jpg p06.jpg p07.jpg p08.jpg " ] ||
    fail "the folder holds: $(ls "$photos")"
  [ "$(head -n 1 "$work/editor-args" 2>/dev/null)" = "$photos/p08.jpg" ] || fail "the editor was not given p08.jpg"
  for _ in $(seq 1 20); do [ -f "$work/editor-ended" ] && break; sleep 0.1; done
  [ -f "$work/editor-ended" ] || fail "the stand-in editor was not ended"
  echo "all 43 checks passed in ${seconds} s; the Bin, the names and the settings are as expected"
fi

# An empty folder: its own failure lines, the failed summary, status 1.
run "$work/empty"
[ $status -eq 1 ] || fail "empty folder: exit status $status"
for line in "FAIL  opens in thumbnail view with 0 photos" "FAIL  finds the fourth thumbnail" \
            "FAIL  finds the tagged photo again"; do
  grep -qxF "$line" "$work/err" || fail "empty folder: no '$line'"
done
grep -a -q -E '^UI test: [0-9]+ failed$' "$work/err" || fail "empty folder: no failed summary"
echo "an empty folder fails with status 1"

# Without "--open": one line, status 1, and no window.
timeout 20 "$bin" --uitest 2>"$work/err" >/dev/null
status=$?
[ $status -eq 1 ] || fail "without --open: exit status $status"
[ "$(grep -a -c . "$work/err")" -eq 1 ] && grep -q '^FAIL  ' "$work/err" || fail "without --open: not one FAIL line"
echo "without --open it refuses"

# Stopped by a signal after its first checks (a closed terminal, an ended session): the run
# says so and ends with 128 + the signal's number, never with the 0 of a passed run.
for signal in TERM HUP; do
  stopped=$work/stopped-$signal
  mkdir "$stopped"
  for n in 1 2 3 4; do cp "$work/photos/p02.jpg" "$stopped/p0$n.jpg"; done
  "$bin" --open "$stopped" --uitest --size 1400x900 2>"$work/err" >/dev/null &
  pid=$!
  for _ in $(seq 1 600); do
    [ "$(grep -a -c -E '^(PASS|FAIL)  ' "$work/err")" -ge 3 ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  [ "$(grep -a -c -E '^(PASS|FAIL)  ' "$work/err")" -ge 3 ] || { kill -KILL "$pid"; fail "SIG$signal: no three check lines"; }
  kill -"$signal" "$pid"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "SIG$signal: the run did not end within 30 s"; }
  wait "$pid"; status=$?
  [ $status -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: exit status $status"
  [ "$(grep -a '^UI test: ' "$work/err")" = "UI test: stopped by SIG$signal" ] || fail "SIG$signal: no 'stopped' summary"
done
echo "stopped by SIGTERM or SIGHUP, the run says so and fails"
