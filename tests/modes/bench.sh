#!/usr/bin/env bash
# --bench on generated folders: one block of five lines per photo in plain character
# order, every time with one decimal, the averages last; broken and empty files get their
# block (FAILED, NOT FOUND) and the run still ends with status 0.
set -u
bin=$1 testdata=$2
source "$(dirname "$0")/common.bash"
needs_samples "$testdata"
root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache \
       XDG_DATA_HOME=$root/home/.local/share
mkdir -p "$HOME"
fail() { echo "FAILED: $*"; printf '%s\n' "$out"; exit 1; }

T='[0-9]+\.[0-9] ms'
# Checks the shape of a whole run over a folder that holds $2 photos named as in $3.
check_run() {
  local folder=$1 count=$2 names=$3
  out=$("$bin" --bench "$folder" 2>"$root/stderr"); status=$?
  [ $status -eq 0 ] || fail "exit status $status on $folder"
  [ ! -s "$root/stderr" ] || fail "standard error not empty: $(head -c 2000 "$root/stderr")"
  [ "$(printf '%s\n' "$out" | head -n 1)" = "Benchmark: $count files in $folder" ] || fail "header"
  printf '%s\n' "$out" | tail -n +2 | awk -v T="$T" -v count="$count" '
    function bad(why) { print "line " NR+1 ": " why ": " $0; failed = 1; exit 1 }
    NR <= count * 5 {
      k = (NR - 1) % 5
      if (k == 0) { if ($0 ~ /^ / || $0 == "") bad("file name"); print > "/dev/stderr"; next }
      if (k == 1 && $0 !~ "^  raw [0-9]+x[0-9]+ orient [0-9]+ · captured ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] \\+0000|unknown)$") bad("size line")
      if (k == 2 && $0 !~ "^  embedded: (-|NOT FOUND|.+ ([0-9]+x[0-9]+)? [0-9]+ KB) \\(extract " T "\\)$") bad("embedded line")
      if (k == 3 && $0 !~ "^  metadata " T " · thumbnail " T " · screen preview " T "( \\(scaled-thumbnail method: " T "\\))? · full ([0-9]+x[0-9]+|FAILED) " T " \\[[^]]*\\]$") bad("timing line")
      if (k == 4 && $0 !~ /^  info: /) bad("info line")
      next
    }
    NR == count * 5 + 1 && count > 0 { if ($0 != "") bad("no empty line before the averages"); next }
    NR == count * 5 + 2 && count > 0 {
      if ($0 !~ "^Averages · metadata " T " · thumbnail " T " · screen preview " T " · full resolution " T "$") bad("averages")
      next
    }
    { bad("unexpected line") }
    END { if (!failed && count > 0 && NR != count * 5 + 2) { print "missing lines"; exit 1 } }
  ' 2>"$root/names" || fail "shape of the output on $folder"
  [ "$(cat "$root/names")" = "$names" ] || fail "order: $(tr '\n' ' ' <"$root/names")"
}

# The line that follows a photo's name line by $2 lines.
line_of() { printf '%s\n' "$out" | grep -A"$2" -Fx -- "$1" | tail -n 1; }

gen=$root/generated; mkdir -p "$gen"
cp "$testdata/raw/cr3/Canon_EOS_R6_pruned.CR3" "$gen/B.CR3"
cp "$testdata/raw/cr2/Canon_EOS_350D_stripped.cr2" "$gen/a.cr2"
cp "$testdata/raw/nef/Nikon_D70_stripped.nef" "$gen/N.NEF"
cp "$testdata/broken/Canon_EOS_R_truncated_131072.cr3" "$gen/cut.CR3"
cp "$testdata/jpeg/o6_Samsung_SM-J327T1_subsec.jpg" "$gen/IMG_10.JPG"
: >"$gen/empty.JPG"
echo "not a photo" >"$gen/notes.txt"
generated_jpeg=no
if command -v convert >/dev/null && convert -size 64x48 xc:teal "$gen/IMG_9.JPG" 2>/dev/null; then
  generated_jpeg=yes
else
  cp "$testdata/jpeg/o8_Canon_PowerShot_A85.jpg" "$gen/IMG_9.JPG"
fi
chmod u+w "$gen"/*
check_run "$gen" 7 "$(printf '%s\n' B.CR3 IMG_10.JPG IMG_9.JPG N.NEF a.cr2 cut.CR3 empty.JPG)"

line_of B.CR3 2 | grep -qE '^  embedded: CR3 [^(]+ [0-9]+x[0-9]+ [0-9]+ KB \(' || fail "CR3 embedded JPEG"
line_of B.CR3 3 | grep -qF '(scaled-thumbnail method: ' || fail "CR3 scaled-thumbnail text"
line_of N.NEF 2 | grep -qE '^  embedded: NOT FOUND \(extract 0\.0 ms\)$' || fail "NEF is not searched"
line_of IMG_10.JPG 2 | grep -qE '^  embedded: - \(extract 0\.0 ms\)$' || fail "JPEG embedded text"
line_of IMG_10.JPG 3 | grep -qF 'scaled-thumbnail' && fail "JPEG with a scaled-thumbnail text"
line_of empty.JPG 3 | grep -qE ' · full FAILED ' || fail "zero-byte file not FAILED"
if [ $generated_jpeg = yes ]; then
  line_of IMG_9.JPG 1 | grep -qE ' · captured unknown$' || fail "no capture time"
fi

# Every sample file, side by side in one folder.
all=$root/samples; mkdir -p "$all"
find "$testdata" -type f ! -name '*.json' ! -name '*.md' ! -name '*.xmp' -exec cp {} "$all/" \;
chmod u+w "$all"/*
names=$(cd "$all" && for f in *; do case "${f##*.}" in
  [Cc][Rr][23Ww]|[Oo][Rr][Ff]|[Pp][Ee][Ff]|[Ss][Rr][Ww]|[Nn][Ee][Ff]|[Dd][Nn][Gg]|[Rr][Aa][Ff]|[Rr][Ww]2|[Aa][Rr][Ww]|[Jj][Pp][Gg]|[Jj][Pp][Ee][Gg]|\
  [Pp][Nn][Gg]|[Gg][Ii][Ff]|[Hh][Ee][Ii][CcFf]|[Hh][Ii][Ff]|[Tt][Ii][Ff]|[Tt][Ii][Ff][Ff]|[Mm][Pp]4|[Mm][Oo][Vv]|[Mm]4[Vv]) echo "$f";;
esac; done | LC_ALL=C sort)
check_run "$all" "$(printf '%s\n' "$names" | grep -c .)" "$names"

empty=$root/empty; mkdir -p "$empty"
out=$("$bin" --bench "$empty" 2>/dev/null); status=$?
[ $status -eq 0 ] && [ "$out" = "Benchmark: 0 files in $empty" ] || fail "empty folder"
echo "benchmark output has its shape"
