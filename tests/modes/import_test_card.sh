#!/usr/bin/env bash
# --import-test on a loop-mounted ext4 card labelled EOS_DIGITAL: a first run copies the
# new photos, a second finds nothing new and ejects the card, an import folder leading into
# the card is refused, and SIGTERM in the middle of a copy leaves no partial file. Needs root
# (loop devices).
set -u
bin=$1
source "$(dirname "$0")/common.bash"
card_test_folder

mkdir -p "$work/content/DCIM/100EOSR5" "$work/content/MISC" "$work/card" "$work/main" "$work/backup"
for n in 1 2 3; do head -c $((200000 * n)) /dev/urandom > "$work/content/DCIM/100EOSR5/IMG_000$n.CR3"; done
head -c 50000 /dev/urandom > "$work/content/DCIM/100EOSR5/IMG_0003.JPG"
echo "not a photo" > "$work/content/MISC/info.txt"
loop_card 32M "$work/card.img" "$work/content" "$work/card"

fail() { echo "$1"; printf '%s\n' "$2"; exit 1; }

out=$("$bin" --import-test 2>&1); status=$?
[ $status -eq 2 ] && [ "$out" = "quillmoor: --import-test needs <card> <main> <backup>; see --help" ] || fail "usage line missing" "$out"

# Main and backup in one folder: refused before anything is copied, and it says so.
out=$("$bin" --import-test "$work/card" "$work/main" "$work/main" 2>&1); status=$?
[ $status -eq 1 ] || fail "a refused import passed" "$out"
printf '%s\n' "$out" | grep -q "^Refused: " || fail "no refusal printed" "$out"
printf '%s\n' "$out" | grep -q "^Copied 0 photos (Zero KB)" || fail "a refused import printed what it planned as copied" "$out"

out=$("$bin" --import-test "$work/card/" "$work/main" "$work/backup" --expect-new 4 2>&1); status=$?
[ $status -eq 0 ] || fail "first run exited $status" "$out"
printf '%s\n' "$out" | grep -q "^Copied 4 photos (" || fail "first run copied the wrong number" "$out"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "All import checks passed" ] || fail "first run summary" "$out"
ls "$work/main/2026-11-21 Greta & Olav/"Quillmoor\ Import\ *.txt >/dev/null 2>&1 || fail "no receipt in main" "$out"

out=$("$bin" --import-test "$work/card" "$work/main" "$work/backup" --expect-new 0 --eject 2>&1); status=$?
[ $status -eq 0 ] || fail "second run exited $status" "$out"
printf '%s\n' "$out" | grep -q "^Copied 0 photos (Zero KB)" || fail "second run copied something" "$out"
printf '%s\n' "$out" | grep -qx "PASS  ejects the card" || fail "eject not reported" "$out"
mountpoint -q "$work/card" && fail "still mounted after eject" "$out"

out=$("$bin" --import-test "$work/content" "$work/main" "$work/backup" 2>&1); status=$?
[ $status -eq 1 ] || fail "a folder that is not a card passed" "$out"
printf '%s\n' "$out" | grep -q "^FAIL  sees $work/content as a camera card$" || fail "no failing sees line" "$out"
# An ext4 card can hold two names that differ only in letter case; an import folder may
# not tell them apart, so both are left out with the raw file that goes with them, and the
# test fails and says why. Planned again straight after, they are still in no folder.
mkdir -p "$work/casedcontent/DCIM/100EOSR5" "$work/cased" "$work/casedmain" "$work/casedbackup"
head -c 1000 /dev/urandom > "$work/casedcontent/DCIM/100EOSR5/IMG_0001.JPG"
head -c 2000 /dev/urandom > "$work/casedcontent/DCIM/100EOSR5/IMG_0001.jpg"
head -c 2500 /dev/urandom > "$work/casedcontent/DCIM/100EOSR5/IMG_0001.CR3"
head -c 3000 /dev/urandom > "$work/casedcontent/DCIM/100EOSR5/IMG_0002.JPG"
loop_card 8M "$work/cased.img" "$work/casedcontent" "$work/cased"
out=$("$bin" --import-test "$work/cased" "$work/casedmain" "$work/casedbackup" 2>&1); status=$?
[ $status -eq 1 ] || fail "an import that left three photos behind passed" "$out"
printf '%s\n' "$out" | grep -qx "FAIL  copies every new photo to both places (3 not copied)" || fail "the check counts only what the plan named" "$out"
printf '%s\n' "$out" | grep -qxF "  DCIM/100EOSR5/IMG_0001.JPG  not copied (its name differs from IMG_0001.jpg only in letter case)" || fail "no reason for the left-out photo" "$out"
printf '%s\n' "$out" | grep -qx "FAIL  straight after, nothing on the card is new (3 left out, in no folder)" || fail "the files left out count as nothing new" "$out"
printf '%s\n' "$out" | grep -qx "All import checks passed" && fail "passed with photos left behind" "$out"
receipt=$(cat "$work"/casedmain/*/Quillmoor\ Import\ *.txt)
printf '%s\n' "$receipt" | grep -qxF "NOT EVERYTHING WAS COPIED. 3 files can’t be copied: names on the card differ only in letter case (IMG_0001.JPG, IMG_0001.jpg). Rename one on the card, then import again." || fail "the receipt does not say why, or what to do" "$receipt"
printf '%s\n' "$receipt" | grep -qF "another try" && fail "the receipt says another try would copy them" "$receipt"
umount "$work/cased"

# An import folder that is a link or a bind mount into the card's own folder: refused with
# the reason, the card's photos never count as imported, and nothing is written anywhere.
mkdir -p "$work/intocontent/DCIM/100CANON" "$work/into" "$work/intomain" "$work/intobackup"
for n in 1 2; do head -c $((10000 * n)) /dev/urandom > "$work/intocontent/DCIM/100CANON/IMG_000$n.JPG"; done
loop_card 8M "$work/into.img" "$work/intocontent" "$work/into"
into="$work/intomain/2026-11-21 Greta & Olav"
card_before=$(find "$work/into" -printf '%p %s %T@\n' | sort)
for how in link bind; do
  if [ $how = link ]; then ln -s "$work/into/DCIM/100CANON" "$into"
  else rm "$into"; mkdir "$into"; mount --bind "$work/into/DCIM/100CANON" "$into" || { echo "skipped: bind mount refused"; exit 77; }; fi
  out=$("$bin" --import-test "$work/into" "$work/intomain" "$work/intobackup" 2>&1); status=$?
  [ $how = bind ] && umount "$into"
  [ $status -eq 1 ] || fail "an import folder that is a $how into the card passed" "$out"
  printf '%s\n' "$out" | grep -qxF "Refused: The folder “2026-11-21 Greta & Olav” in the main copy’s folder leads into the folder you’re importing from. Choose another name, or another place for the main copy." || fail "no refusal for a $how into the card" "$out"
  printf '%s\n' "$out" | grep -q "already imported: 0 " || fail "the card's photos counted as imported through a $how" "$out"
  [ "$(find "$work/into" -printf '%p %s %T@\n' | sort)" = "$card_before" ] || fail "the card changed through a $how" "$out"
  [ -z "$(ls -A "$work/intobackup")" ] || fail "the backup was written through a refused $how" "$out"
done
umount "$work/into"

# SIGTERM while a photo is being copied: the run stops as Stop does and leaves no partial file.
mkdir -p "$work/bigcontent/DCIM/100EOSR5" "$work/big" "$work/bigmain" "$work/bigbackup"
for n in $(seq 1 8); do head -c 30000000 /dev/urandom > "$work/bigcontent/DCIM/100EOSR5/IMG_10$n.CR3"; done
loop_card 400M "$work/big.img" "$work/bigcontent" "$work/big"
"$bin" --import-test "$work/big" "$work/bigmain" "$work/bigbackup" > "$work/signal-out" 2>&1 & pid=$!
for _ in $(seq 1 400); do
  find "$work/bigmain" -name '*quillmoor-partial' 2>/dev/null | grep -q . && break
  sleep 0.05
done
kill -TERM $pid; wait $pid; status=$?
out=$(cat "$work/signal-out")
[ $status -eq 1 ] || fail "a run ended by SIGTERM exited $status" "$out"
printf '%s\n' "$out" | grep -qx "FAIL  copies every new photo to both places (stopped by a signal)" || fail "the stop is not reported" "$out"
left=$(find "$work/bigmain" "$work/bigbackup" -name '*quillmoor-partial')
[ -z "$left" ] || fail "partial files left after SIGTERM" "$left"
for copy in "$work"/bigmain/*/IMG_* "$work"/bigbackup/*/IMG_*; do
  [ -e "$copy" ] || continue
  cmp -s "$copy" "$work/bigcontent/DCIM/100EOSR5/$(basename "$copy")" || fail "a copy differs from the card after SIGTERM" "$copy"
done
echo "import test on a loop-mounted card: passed"
