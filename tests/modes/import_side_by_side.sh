#!/usr/bin/env bash
# Two --import-test runs at once, as two computers on one shared drive would run them: two
# loop-mounted cards holding the same file names with other bytes, imported into one main and
# one backup folder. Both runs pass their own checks, every photo of both cards is whole in
# both folders, every line of the import record names a file holding the SHA-256 it gives, and
# every photo a receipt lists as copied is there with the receipt's SHA-256. Needs root.
set -u
bin=$1
source "$(dirname "$0")/common.bash"
card_test_folder jq sha256sum
fail() { echo "$1"; printf '%s\n' "${2-}"; exit 1; }

# Same names and sizes on both cards, other bytes and other dates: neither card's photos are
# the other's, so each run must copy all of its own.
photos=12
for card in a b; do
  mkdir -p "$work/content-$card/DCIM/100EOSR5" "$work/card-$card"
  for n in $(seq -w 1 $photos); do
    head -c $((4000000 + 1000 * 10#$n)) /dev/urandom > "$work/content-$card/DCIM/100EOSR5/IMG_00$n.CR3"
  done
done
touch -d "2026-11-21 10:00" "$work"/content-a/DCIM/100EOSR5/*
touch -d "2026-11-21 11:00" "$work"/content-b/DCIM/100EOSR5/*
loop_card 96M "$work/card-a.img" "$work/content-a" "$work/card-a"
loop_card 96M "$work/card-b.img" "$work/content-b" "$work/card-b"
mkdir -p "$work/main" "$work/backup"

"$bin" --import-test "$work/card-a" "$work/main" "$work/backup" --expect-new $photos > "$work/out-a" 2>&1 & a=$!
"$bin" --import-test "$work/card-b" "$work/main" "$work/backup" --expect-new $photos > "$work/out-b" 2>&1 & b=$!
wait $a; status_a=$?
wait $b; status_b=$?
for run in a b; do
  out=$(cat "$work/out-$run")
  status=status_$run
  [ "${!status}" -eq 0 ] || fail "run $run exited ${!status}" "$out"
  [ "$(printf '%s\n' "$out" | tail -n 1)" = "All import checks passed" ] || fail "run $run did not pass its own checks" "$out"
done

shoot="2026-11-21 Greta & Olav"
digests() { for f in "$1/$shoot"/IMG_*; do sha256sum < "$f" | cut -c1-64; done | sort; }
digests "$work/main" > "$work/main.sums"
digests "$work/backup" > "$work/backup.sums"
for card in a b; do
  for f in "$work/content-$card"/DCIM/100EOSR5/*; do
    sum=$(sha256sum < "$f" | cut -c1-64)
    for place in main backup; do
      grep -qx "$sum" "$work/$place.sums" || fail "$(basename "$f") of card $card is not whole in $place"
    done
  done
done
for place in main backup; do
  [ "$(wc -l < "$work/$place.sums")" -eq $((2 * photos)) ] || fail "$place holds $(wc -l < "$work/$place.sums") photos, not $((2 * photos))"
  left=$(find "$work/$place" -name '*quillmoor-partial')
  [ -z "$left" ] || fail "temporary copies left in $place" "$left"
  folder="$work/$place/$shoot"
  [ "$(wc -l < "$folder/.quillmoor-imports.jsonl")" -eq $((2 * photos)) ] || fail "the record of $place has the wrong number of lines" "$(cat "$folder/.quillmoor-imports.jsonl")"
  while IFS=$'\t' read -r name sum; do
    [ "$(sha256sum < "$folder/$name" | cut -c1-64)" = "$sum" ] || fail "the record of $place says $name holds $sum, and it doesn't"
  done < <(jq -r '[.f, .h] | @tsv' "$folder/.quillmoor-imports.jsonl")
done

# Each receipt's "Copied now" lines: the card photo, its SHA-256 and the names it was saved as
# (its own name when none is given). Every name holds that SHA-256 in main or backup, and both
# folders hold it under one of them.
receipts=0
for receipt in "$work/main/$shoot"/Quillmoor\ Import\ *.txt; do
  receipts=$((receipts + 1))
  listed=0
  while IFS= read -r line; do
    listed=$((listed + 1))
    rel=$(printf '%s\n' "$line" | sed -E 's/^  (DCIM[^ ]*)  .*$/\1/')
    sum=$(printf '%s\n' "$line" | sed -E 's/^.*  sha256 ([0-9a-f]{64}).*$/\1/')
    names=$(printf '%s\n' "$line" | sed -nE 's/^.*  saved as (.*)$/\1/p')
    [ -n "$names" ] || names=$(basename "$rel")
    on=
    for card in a b; do
      [ "$(sha256sum < "$work/content-$card/$rel" | cut -c1-64)" = "$sum" ] && on=$card
    done
    [ -n "$on" ] || fail "a receipt lists $rel with a SHA-256 neither card has" "$line"
    for place in main backup; do
      found=
      IFS=',' read -ra saved <<< "$names"
      for name in "${saved[@]}"; do
        name=${name# }
        [ -f "$work/$place/$shoot/$name" ] && [ "$(sha256sum < "$work/$place/$shoot/$name" | cut -c1-64)" = "$sum" ] && found=1
      done
      [ -n "$found" ] || fail "a receipt lists $rel of card $on as saved as $names, and $place has no such copy" "$line"
    done
  done < <(sed -n '/^Copied now:$/,$p' "$receipt" | grep '^  DCIM/')
  [ $listed -eq $photos ] || fail "a receipt lists $listed photos as copied, not $photos" "$(cat "$receipt")"
done
[ $receipts -eq 2 ] || fail "main holds $receipts receipts, not 2"
echo "two imports at once into one main and backup: passed"
