#!/usr/bin/env bash
# --selftest in a fresh home: every check passes, the summary closes the output, and the
# run leaves no work folder in the temporary directory and no Bin behind. Then with a home
# Bin that cannot be used, the Bin's check fails with the reason.
set -u
bin=$1
root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache \
       XDG_DATA_HOME=$root/home/.local/share TMPDIR=$root/tmp
mkdir -p "$HOME" "$TMPDIR"
fail() { echo "FAILED: $*"; printf '%s\n' "$out"; exit 1; }

out=$("$bin" --selftest 2>"$root/stderr"); status=$?
[ $status -eq 0 ] || fail "exit status $status"
[ ! -s "$root/stderr" ] || fail "standard error not empty: $(cat "$root/stderr")"

# Check lines, then an empty line and the summary; nothing else.
lines=$(printf '%s\n' "$out" | head -n -2)
printf '%s\n' "$lines" | grep -vqE '^PASS  ' && fail "a line that is not a passed check"
[ "$(printf '%s\n' "$out" | tail -n 2 | head -n 1)" = "" ] || fail "no empty line before the summary"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "All checks passed" ] || fail "wrong summary"

# The groups' own sentences, in order.
expected=(
  "writes KT1_0001.xmp beside the RAW"
  "writes Photo Mechanic colour class"
  "writes Lightroom label name"
  "reads the tag back"
  "clears the tag"
  "reads a Lightroom-only Red label"
  "retags an existing sidecar"
  "keeps other metadata in the sidecar"
  "adds the Photo Mechanic namespace"
  "sorts names like the file manager (0002 before 0010)"
  "sorts by capture time"
  "sorts by capture time, newest first"
  "copies the photo with its JPEG partner and .xmp (3 files)"
  "copy matches the original byte for byte"
  "never overwrites files already at the destination"
  "moves the photo"
  "CR2 reader ignores a broken file"
  "CR3 reader ignores a broken file"
  "Move to Bin keeps a tag file the JPEG partner still uses"
  "binning both partners takes their tag file too"
  "moves a photo and its tag file to the Bin, where they can be put back"
  "leaves other photos alone"
)
got=$(printf '%s\n' "$lines" | sed 's/^PASS  //')
at=0
for sentence in "${expected[@]}"; do
  n=$(printf '%s\n' "$got" | grep -nFx -- "$sentence" | head -n 1 | cut -d: -f1)
  [ -n "$n" ] || fail "missing check: $sentence"
  [ "$n" -gt "$at" ] || fail "out of order: $sentence"
  at=$n
done

leftover=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -name 'quillmoor-selftest-*')
[ -z "$leftover" ] || fail "work folder left behind: $leftover"
# The home was fresh, so the Bin the run used is gone again with everything in it.
[ ! -e "$XDG_DATA_HOME/Trash" ] || fail "left in the Bin: $(find "$XDG_DATA_HOME/Trash")"
passed=$(printf '%s\n' "$lines" | wc -l)

# A home Bin that is a link to a drive no longer there: the Bin's line fails and says which
# Bin and why, the run fails, and nothing is put anywhere else (the working folder stays
# empty, the link stays as it was).
ln -s "$root/unplugged/Trash" "$XDG_DATA_HOME/Trash"
mkdir "$root/cwd"
out=$(cd "$root/cwd" && "$bin" --selftest 2>"$root/stderr"); status=$?
[ $status -eq 1 ] || fail "dangling Bin: exit status $status"
line=$(printf '%s\n' "$out" | grep -F "moves a photo and its tag file to the Bin")
[[ "$line" == "FAIL  moves a photo and its tag file to the Bin, where they can be put back (K_0002.CR3: The Bin $XDG_DATA_HOME/Trash can’t be used: it is a link to "*", which isn’t there)" ]] ||
  fail "dangling Bin: the line is '$line'"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "1 check(s) failed" ] || fail "dangling Bin: wrong summary"
[ -z "$(ls -A "$root/cwd")" ] || fail "dangling Bin: files left in the working folder: $(ls -A "$root/cwd")"
[ "$(readlink "$XDG_DATA_HOME/Trash")" = "$root/unplugged/Trash" ] && [ ! -e "$root/unplugged" ] ||
  fail "dangling Bin: the link or its target changed"
echo "self-test passed: $passed checks; a Bin that can't be used fails its line with the reason"
