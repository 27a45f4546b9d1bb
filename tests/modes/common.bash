# Shared by the whole-program test scripts (sourced; not a test of its own).

# Fails the test with the reason when the shared sample files are not beside the project.
needs_samples() {
  [ -f "$1/MANIFEST.json" ] && return 0
  echo "sample files missing: $1 is absent (the shared test data belongs next to the project, in ../shared/testdata)"
  exit 1
}

# Runs the calling script again on an X screen of its own (1920 x 1200) unless it is on one;
# skipped without Xvfb, xdotool or ImageMagick. Call as: on_own_screen "$0" "$@"
on_own_screen() {
  local script=$1
  shift
  if [ -z "${QUILLMOOR_OWN_SCREEN:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "xvfb-run missing: skipped"; exit 77; }
    QUILLMOOR_OWN_SCREEN=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$script" "$@"
  fi
  command -v xdotool >/dev/null && command -v import >/dev/null || { echo "xdotool or ImageMagick missing: skipped"; exit 77; }
}

# Gives the program a home of its own below $1 (settings, caches, data, the runtime folder)
# on the X server, so a test never reads or writes the user's.
private_home() {
  export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config XDG_CACHE_HOME=$1/home/.cache \
         XDG_DATA_HOME=$1/home/.local/share XDG_RUNTIME_DIR=$1/run QT_QPA_PLATFORM=xcb
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# The test's work folder ($work) with the program's private home in it, and $artifacts for
# its pictures. At the end the program the test started ($app) is stopped and $work removed.
work_folder() {
  work=$(mktemp -d); app=
  trap '[ -n "$app" ] && kill "$app" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
  private_home "$work"
  artifacts=$(dirname "$bin")/artifacts
  mkdir -p "$artifacts"
}

# The window-number file named $1 (window-id, import-window-id, rename-window-id,
# settings-window-id or feedback-window-id) of the program run $2 (its process number),
# in the runtime folder of the test's private home.
window_file() { echo "$XDG_RUNTIME_DIR/quillmoor-$1-$2"; }

# Waits up to 15 s for the program run $2 to write its window-number file named $1 and
# sets $win to the number in it. Fails, saying why, when no file comes, or when the file is
# a link or holds no number.
wait_for_window() {
  local file; file=$(window_file "$1" "$2")
  for _ in $(seq 1 150); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  [ -e "$file" ] || { echo "no window-number file $file after 15 s"; return 1; }
  [ -L "$file" ] && { echo "the window-number file $file is a link"; return 1; }
  win=$(cat "$file")
  [[ $win =~ ^[0-9]+$ ]] || { echo "the window-number file $file holds '$win'"; return 1; }
}

# Copies every photo of the browser window $1 (holding $2 photos) to the folder $3 through
# Copy… (Ctrl+Shift+C) and its folder panel, saving a picture of the panel as $4 when given.
# Fails when no panel opens.
copy_all_by_panel() {
  local win=$1 count=$2 dst=$3 picture=${4:-} panel
  xdotool key --window "$win" ctrl+a; sleep 0.3
  xdotool key --window "$win" ctrl+shift+c; sleep 1.5
  [ -n "$picture" ] && import -window root "$picture" 2>/dev/null
  panel=$(xdotool search --onlyvisible --name "^Copy $count photos to" 2>/dev/null | head -n 1)
  [ -n "$panel" ] || return 1
  xdotool windowfocus --sync "$panel" 2>/dev/null
  xdotool key --window "$panel" ctrl+a; xdotool type --window "$panel" "$dst"; sleep 0.5
  # To the focused panel, not --window: a key sent to a window that closes on it is never
  # released. The first Return may only take the completion that popped up while typing.
  for _ in 1 2 3; do
    xdotool search --onlyvisible --name "^Copy $count photos to" >/dev/null 2>&1 || break
    xdotool key Return; sleep 0.4
  done
}

# Cards made by loop_card, as mount point and loop device pairs; release_loop_cards (for the
# script's EXIT trap) unmounts and detaches each one still there.
loop_cards=()

# A card image $2 of size $1 (as truncate takes it), ext4 labelled EOS_DIGITAL, holding what
# the folder $3 holds, mounted on the folder $4. Skipped (77) where no loop device or mount is
# allowed.
loop_card() {
  local size=$1 image=$2 content=$3 mountpoint=$4 dev
  truncate -s "$size" "$image"
  mkfs.ext4 -q -L EOS_DIGITAL -d "$content" "$image" || { echo "mkfs.ext4 failed"; exit 1; }
  dev=$(losetup -f --show "$image") || { echo "skipped: no loop device"; exit 77; }
  loop_cards+=("$mountpoint" "$dev")
  mount "$dev" "$mountpoint" || { echo "skipped: mount refused"; exit 77; }
}

release_loop_cards() {
  local i
  for ((i = 0; i < ${#loop_cards[@]}; i += 2)); do
    if mountpoint -q "${loop_cards[i]}" 2>/dev/null; then umount "${loop_cards[i]}" 2>/dev/null || umount -l "${loop_cards[i]}"; fi
    if losetup "${loop_cards[i + 1]}" >/dev/null 2>&1; then losetup -d "${loop_cards[i + 1]}" 2>/dev/null; fi
  done
}

# For a test of loop-mounted cards: skipped (77) unless it runs as root with the tools it names
# beside those loop_card needs. Makes the test's work folder ($work) with the program's home in
# it; at the end the cards are released and $work removed.
card_test_folder() {
  if [ "$(id -u)" -ne 0 ]; then echo "skipped: loop-mounting a card needs root"; exit 77; fi
  local tool
  for tool in mkfs.ext4 losetup mount umount "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
  done
  work=$(mktemp -d)
  trap 'release_loop_cards; rm -rf "$work"' EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
         XDG_DATA_HOME=$work/home/.local/share
}
