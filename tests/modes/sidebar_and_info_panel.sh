#!/usr/bin/env bash
# The full view with the information panel open on a RAW, a JPEG and a video at 1440 x 900
# (screenshots kept as build/artifacts/info-panel-{raw,jpeg,video}.png), then the sidebar
# as a user meets it: it follows the folder given with "--open", a click opens another
# folder, its menu opens one in a new tab, and a card mounted while the program runs
# comes and goes under LOCATIONS (that last part needs root for a loop device).
set -u
bin=$1
data=$2
source "$(dirname "$0")/common.bash"
needs_samples "$data"
on_own_screen "$0" "$@"
work=$(mktemp -d); pid=; dev=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null
  if mountpoint -q "$work/card" 2>/dev/null; then umount "$work/card" 2>/dev/null || umount -l "$work/card"; fi
  [ -n "$dev" ] && losetup -d "$dev" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $1"; [ -n "${2:-}" ] && cat "$2"; exit 1; }
private_home "$work"
mkdir -p "$work/card"
artifacts=$(dirname "$bin")/artifacts
mkdir -p "$artifacts"

# The window's frame from the layout report, as ImageMagick's crop geometry.
frame() {
  grep -m1 '^window (' "$1" | sed -E 's/^window \(([0-9]+)\.0, ([0-9]+)\.0, ([0-9]+)\.0, ([0-9]+)\.0\).*/\3x\4+\1+\2/'
}
wait_for() {  # pattern file seconds
  for _ in $(seq 1 $(( $3 * 10 ))); do grep -q -- "$1" "$2" && return 0; sleep 0.1; done
  return 1
}

for kind in raw jpeg video; do
  mkdir -p "$work/$kind"
  case $kind in
    raw) cp "$data"/raw/cr3/Canon_EOS_R6_pruned.CR3 "$work/$kind/" ;;
    jpeg) cp "$data"/jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg "$work/$kind/" ;;
    video) cp "$data"/video/Android_6.0.1_1080p.mp4 "$work/$kind/" ;;
  esac
  "$bin" --open "$work/$kind" --view full --size 1440x900 --debug-layout 2>"$work/$kind.err" &
  pid=$!
  wait_for '^window (' "$work/$kind.err" 20 || fail "no layout report for the $kind" "$work/$kind.err"
  import -window root -crop "$(frame "$work/$kind.err")" +repage "$artifacts/info-panel-$kind.png" ||
    fail "screenshot of the $kind failed"
  kill "$pid"; wait "$pid" 2>/dev/null; pid=
done

# The sidebar, on a tree of folders.
mkdir -p "$work/shoots/2024/June" "$work/shoots/2024/July" "$work/shoots/other"
cp "$data"/jpeg/o1_HMD_Nokia_8.3_5G_offset.jpg "$work/shoots/2024/June/"
err=$work/sidebar.err
"$bin" --open "$work/shoots/2024/June" --size 1440x900 --debug-layout 2>"$err" &
pid=$!
wait_for "^sidebar selected $work/shoots/2024/June\$" "$err" 20 || fail "--open's folder not selected" "$err"
wait_for '^window (' "$err" 20 || fail "no layout report" "$err"
win=$(xdotool search --sync --limit 1 --name '^June$' 2>/dev/null | head -n 1)
[ -n "$win" ] || fail "no window named June" "$err"
# Expanded down to it: its sister folder has a row.
wait_for "^sidebar row [0-9]* [0-9]* $work/shoots/2024/July\$" "$err" 10 || fail "levels above not expanded" "$err"
row() { grep "^sidebar row [0-9]* [0-9]* $1\$" "$err" | tail -n 1 | cut -d' ' -f3,4; }

# A click opens the folder in this browser.
read -r x y <<<"$(row "$work/shoots/2024/July")"
xdotool mousemove --window "$win" "$x" "$y" click 1
for _ in $(seq 1 50); do [ "$(xdotool getwindowname "$win")" = July ] && break; sleep 0.1; done
[ "$(xdotool getwindowname "$win")" = July ] || fail "a click did not open the folder (title '$(xdotool getwindowname "$win")')" "$err"

# The menu's second item opens the folder in a new tab, whose sidebar selects it.
read -r x y <<<"$(row "$work/shoots/2024/June")"
before=$(grep -c "^sidebar selected $work/shoots/2024/June\$" "$err")
xdotool mousemove --window "$win" "$x" "$y" click 3
sleep 0.5
xdotool key Down Down Return
for _ in $(seq 1 50); do
  [ "$(grep -c "^sidebar selected $work/shoots/2024/June\$" "$err")" -gt "$before" ] && break; sleep 0.1
done
[ "$(grep -c "^sidebar selected $work/shoots/2024/June\$" "$err")" -gt "$before" ] || fail "no new tab on the folder" "$err"
sleep 0.5
import -window root -crop "$(frame "$err")" +repage "$artifacts/sidebar-1440x900.png"

# A card: under LOCATIONS while mounted, gone once unmounted.
if [ "$(id -u)" -ne 0 ] || ! command -v mkfs.ext4 >/dev/null || ! command -v losetup >/dev/null; then
  echo "sidebar and panel passed; card part skipped (needs root and loop devices)"; exit 0
fi
truncate -s 8M "$work/card.img" && mkfs.ext4 -q -L SIDEBAR_CARD "$work/card.img" >/dev/null 2>&1 || fail "mkfs failed"
dev=$(losetup -f --show "$work/card.img") || { echo "card part skipped: no loop device"; exit 0; }
mount "$dev" "$work/card" || { echo "card part skipped: mount refused"; exit 0; }
wait_for '^sidebar locations .*SIDEBAR_CARD' "$err" 10 || fail "the mounted card is not under LOCATIONS" "$err"
umount "$work/card"
lines=$(wc -l <"$err")
for _ in $(seq 1 100); do
  tail -n +"$lines" "$err" | grep '^sidebar locations' | tail -n 1 | grep -vq SIDEBAR_CARD && break; sleep 0.1
done
tail -n +"$lines" "$err" | grep '^sidebar locations' | tail -n 1 | grep -vq SIDEBAR_CARD ||
  fail "the unmounted card is still under LOCATIONS" "$err"
echo "sidebar and information panel passed; screenshots in $artifacts"
