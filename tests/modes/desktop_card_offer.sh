#!/usr/bin/env bash
# The desktop's offer for a camera card put in starts the program as the desktop entry's
# Exec line says, its field code expanded as GIO expands it (a file: address, or the path
# appended where the line has none): the program starts with the import window on the card,
# also with "importOnCardInsert" off, since the user chose the offer. A running copy is
# handed the card and opens its import window; a folder that is no card opens in a browser
# window. Needs root and a free loop device; skipped otherwise.
set -u
bin=$1
entry=$(dirname "$0")/../../src/app/quillmoor.desktop
source "$(dirname "$0")/common.bash"
[ "$(id -u)" = 0 ] && losetup -f >/dev/null 2>&1 || { echo "needs root and a loop device: skipped"; exit 77; }
command -v mkfs.ext4 >/dev/null || { echo "mkfs.ext4 missing: skipped"; exit 77; }
on_own_screen "$0" "$@"
work_folder
launcher=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$launcher" ] && kill "$launcher" 2>/dev/null; wait 2>/dev/null
      release_loop_cards; rm -rf "$work"' EXIT
fail() { echo "$1"; for f in "$work"/err*; do [ -s "$f" ] && { echo "${f##*/}:"; cat "$f"; }; done; exit 1; }

# The card's mount point has a space and a non-ASCII letter in its name, which the file:
# address carries percent-encoded.
card="$work/media/EOS DIGITAL é"
mkdir -p "$HOME/Pictures" "$work/content/DCIM/100TEST" "$card" "$work/Shoot Two"
head -c 200000 /dev/urandom > "$work/content/DCIM/100TEST/IMG_0001.JPG"
loop_card 32M "$work/card.img" "$work/content" "$card"
echo '{"migratedFromWisp": true, "updateFeedURL": "", "importOnCardInsert": false}' > "$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json"

# A path as GIO writes it in a file: address: bytes other than unreserved ones and
# !$&'()*+,;=:@/ percent-encoded.
file_address() {
  local LC_ALL=C path=$1 out=file:// i c
  for ((i = 0; i < ${#path}; i++)); do
    c=${path:i:1}
    case $c in [A-Za-z0-9._~/!\$\&\'\(\)*+,\;=:@-]) out+=$c ;; *) printf -v c '%%%02X' "'$c"; out+=$c ;; esac
  done
  echo "$out"
}

# Starts the program as the desktop entry's Exec line says for the folder $1, in the
# background ($launcher), with standard error to $2. The program is found on the PATH, as
# the desktop finds it.
desktop_launch() {
  local exec words=() word expanded=() given=
  exec=$(sed -n 's/^Exec=//p' "$entry")
  read -r -a words <<<"$exec"
  for word in "${words[@]}"; do
    case $word in
      %U|%u) expanded+=("$(file_address "$1")"); given=1 ;;
      %F|%f) expanded+=("$1"); given=1 ;;
      %i|%c|%k) ;;
      *) expanded+=("${word//%%/%}") ;;
    esac
  done
  [ -n "$given" ] || expanded+=("$1")  # GIO appends the path to a line with no field code
  PATH="$(dirname "$bin"):$PATH" "${expanded[@]}" 2>"$2" &
  launcher=$!
}
# The first visible window named exactly $1, waited for up to 15 s.
find_window() {
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits up to 10 s for the launcher to end and checks it ended with 0.
handed_over() {
  for _ in $(seq 1 100); do
    kill -0 "$launcher" 2>/dev/null || { wait "$launcher"; local status=$?; launcher=; return $status; }
    sleep 0.1
  done
  return 1
}
stop_app() { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; app=; }

grep -q '^Exec=quillmoor %[UuFf]$' "$entry" || fail "the desktop entry's Exec line has no field code: $(grep '^Exec=' "$entry")"

# No copy running: the program starts on the card.
desktop_launch "$card" "$work/err-first"
app=$launcher; launcher=
find_window Import >/dev/null || fail "started from the card offer, the program shows no import window"
find_window Pictures >/dev/null || fail "started from the card offer, the program shows no browser window"
sleep 1
import -window root "$artifacts/desktop-card-offer.png"
stop_app

# A copy running: the offer hands the card over, and the running copy opens the import window.
"$bin" 2>"$work/err-running" &
app=$!
find_window Pictures >/dev/null || fail "no browser window from a plain launch"
[ -z "$(xdotool search --onlyvisible --name '^Import$' 2>/dev/null)" ] || fail "an import window before the card was offered"
desktop_launch "$card" "$work/err-second"
handed_over || fail "the launch with the card did not hand over and end with 0"
find_window Import >/dev/null || fail "the running copy opened no import window for the card handed over"
kill -0 "$app" 2>/dev/null || fail "the running copy ended"

# A folder that is no card, handed over: a browser window on it.
desktop_launch "$work/Shoot Two" "$work/err-folder"
handed_over || fail "the launch with a folder did not hand over and end with 0"
find_window "Shoot Two" >/dev/null || fail "the running copy opened no browser window on the folder handed over"
import -window root "$artifacts/desktop-folder-handed-over.png"
stop_app
echo "desktop card offer: the import window opened on the card at start and when handed over; a folder opened in a browser"
