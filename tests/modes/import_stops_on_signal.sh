#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP (a closed terminal) in the middle of an "--import-preview" of a card folder, sent while a
# photo's temporary copy is being written: the program stops as Stop does (the photo in
# hand finished and checked, or its temporary copy removed), then ends by itself. No
# temporary copy is left, and every photo in the destination is a whole copy of the card's.
set -u
bin=$1
. "$(dirname "$0")/common.bash"
on_own_screen "$0" "$@"
work=$(mktemp -d); pid=
cleanup() { [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
private_home "$work"
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
fail() { echo "$1"; [ -f "$work/err" ] && cat "$work/err"; exit 1; }

# Photos large enough that writing and checking each copy takes a moment.
src=$work/card
mkdir -p "$src/DCIM/100TEST"
for n in 1 2 3 4 5; do head -c $((48000000 + n)) /dev/urandom > "$src/DCIM/100TEST/IMG_000$n.JPG"; done

for signal in TERM INT HUP; do
  dest=$work/$signal
  "$bin" --import-preview importing --source "$src" --main "$dest" --folder Shoot 2>"$work/err" &
  pid=$!
  # Waits for a temporary copy under way: the program is in the middle of a photo.
  partial=
  for _ in $(seq 1 3000); do
    partial=$(ls -A "$dest/Shoot" 2>/dev/null | grep -m 1 'quillmoor-partial$')
    [ -n "$partial" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the import got under way"
    sleep 0.01
  done
  [ -n "$partial" ] || fail "no photo was being copied after 30 s"
  kill -"$signal" "$pid"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "SIG$signal: the program did not end within 30 s"
  wait "$pid"; status=$?; pid=
  [ "$status" = 0 ] || fail "SIG$signal: the program ended with status $status instead of stopping the import"
  copies=0
  for f in "$dest/Shoot"/* "$dest/Shoot"/.[!.]*; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    case "$name" in
      .quillmoor-imports.jsonl|Quillmoor\ Import\ *.txt) ;;
      *quillmoor-partial) fail "SIG$signal: a temporary copy was left: $name" ;;
      *) cmp -s "$f" "$src/DCIM/100TEST/$name" || fail "SIG$signal: $name is not a whole copy"
         copies=$((copies + 1)) ;;
    esac
  done
  # The photo in hand when the signal came is finished; the rest are left for next time.
  [ "$copies" -ge 1 ] && [ "$copies" -lt 5 ] || fail "SIG$signal: stopping left $copies copies"
  [ "$(wc -l < "$dest/Shoot/.quillmoor-imports.jsonl")" = "$copies" ] || fail "SIG$signal: the record does not list the $copies copies"
done
echo "import stops on SIGTERM, SIGINT and SIGHUP: passed"
