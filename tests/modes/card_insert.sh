#!/usr/bin/env bash
# A camera card loop-mounted while the program runs (a plain launch, which watches cards)
# opens the import window within two seconds; with "importOnCardInsert" off nothing opens.
# Needs root and a free loop device; skipped otherwise.
set -u
bin=$1
source "$(dirname "$0")/common.bash"
[ "$(id -u)" = 0 ] && losetup -f >/dev/null 2>&1 || { echo "needs root and a loop device: skipped"; exit 77; }
command -v mkfs.ext4 >/dev/null || { echo "mkfs.ext4 missing: skipped"; exit 77; }
on_own_screen "$0" "$@"
work=$(mktemp -d); pid=; dev=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null
  mountpoint -q "$work/CARD" && umount -l "$work/CARD"
  [ -n "$dev" ] && losetup -d "$dev" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
private_home "$work"
mkdir -p "$HOME/Pictures" "$work/content/DCIM/100TEST" "$work/CARD"
head -c 200000 /dev/urandom > "$work/content/DCIM/100TEST/IMG_0001.JPG"
truncate -s 32M "$work/card.img" && mkfs.ext4 -q -L EOS_DIGITAL -d "$work/content" "$work/card.img" || { echo "cannot make the card image"; exit 1; }
artifacts=$(dirname "$bin")/artifacts
mkdir -p "$artifacts"
fail() { echo "$1"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

# A plain launch (no update feed, so nothing goes to the network); the browser window first.
start() {
  echo "{\"migratedFromWisp\": true, \"updateFeedURL\": \"\"$1}" > "$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json"
  "$bin" 2>"$work/err" &
  pid=$!
  xdotool search --sync --onlyvisible --name '^Pictures$' >/dev/null 2>&1 || fail "no browser window appeared"
  sleep 1
}
insert() {
  dev=$(losetup -f --show "$work/card.img") && mount "$dev" "$work/CARD" || fail "cannot mount the card"
  mounted_at=$(date +%s%3N)
}
remove() { umount "$work/CARD"; losetup -d "$dev"; dev=; }
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; }

start ""
insert
win=
while [ -z "$win" ]; do
  win=$(xdotool search --onlyvisible --name '^Import$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  (( $(date +%s%3N) - mounted_at > 5000 )) && fail "no import window 5 s after the mount"
  sleep 0.05
done
took=$(( $(date +%s%3N) - mounted_at ))
(( took < 2000 )) || fail "the import window took ${took} ms"
sleep 1.5
import -window root "$artifacts/card-insert.png"
stop; remove

start ', "importOnCardInsert": false'
insert
sleep 3
[ -z "$(xdotool search --onlyvisible --name '^Import$' 2>/dev/null)" ] || fail "an import window opened with the setting off"
stop; remove
echo "card insert: the import window came ${took} ms after the mount; none with the setting off"
