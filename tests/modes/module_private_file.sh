#!/usr/bin/env bash
# Where the kernel forbids executable memory files (vm.memfd_noexec=2, set in a PID namespace
# of the test's own) or there is no /proc, the program's modules load from a file in a fresh
# private folder of the runtime folder (through the file's descriptor where /proc is there),
# which is gone afterwards: a --bench over a HEIC, a video and a NEF decodes each. Where no
# private folder can be made either (the folders are open to others, or another user's), one
# line on standard error names, for each module, what cannot be read and why. Skipped where
# the test may not make namespaces or the kernel lacks the setting.
set -u
bin=$1 testdata=$2
source "$(dirname "$0")/common.bash"
needs_samples "$testdata"
[ -e /proc/sys/vm/memfd_noexec ] || { echo "the kernel has no vm.memfd_noexec: skipped"; exit 77; }
unshare --pid --fork --mount-proc true 2>/dev/null || { echo "no PID namespaces for this user: skipped"; exit 77; }
root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache \
       XDG_DATA_HOME=$root/home/.local/share XDG_RUNTIME_DIR=$root/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAILED: $*"; exit 1; }

media=$root/media; mkdir -p "$media"
cp "$testdata/heic/Apple_iPhone7_o1.heic" "$media/a.heic"
cp "$testdata/video/Android_6.0.1_1080p.mp4" "$media/b.mp4"
cp "$testdata/raw/nef/Nikon_D70_stripped.nef" "$media/c.nef"

# $1: how the modules are kept from a memory file; the rest: the program's environment.
bench() {
  local refusal=$1; shift
  case $refusal in
    noexec) unshare --pid --fork --mount-proc bash -c 'sysctl -qw vm.memfd_noexec=2 && exec env "$@"' - "$@" ;;
    noproc) unshare --mount --fork bash -c 'umount -l /proc && exec env "$@"' - "$@" ;;
  esac
}

# AddressSanitizer's runtime reads /proc itself: a sanitizer build is tried without /proc only
# by the plain build's run of this test.
refusals="noexec noproc"
if ldd "$bin" 2>/dev/null | grep -q libasan; then refusals=noexec; fi
for refusal in $refusals; do
  touch -d 2000-01-01 "$XDG_RUNTIME_DIR"
  bench $refusal LD_DEBUG=files "$bin" --bench "$media" >"$root/out" 2>"$root/err" || fail "$refusal: the bench failed: $(tail -3 "$root/err")"
  # With /proc the loader maps the file written through its descriptor, one for each module;
  # without, by its path in the private folder.
  if [ $refusal = noexec ]; then
    [ "$(grep -oE 'file=/proc/self/fd/[0-9]+ \[0\];  dynamically loaded' "$root/err" | sort -u | wc -l)" = 2 ] ||
      fail "noexec: the modules were not loaded through their descriptors: $(grep -E 'quillmoor-|/proc/self/fd' "$root/err" | head -3)"
    [ "$(stat -c %Y "$XDG_RUNTIME_DIR")" -gt 946684800 ] || fail "noexec: no private folder was made in the runtime folder"
  else
    for module in quillmoor-codecs quillmoor-exiv2; do
      grep -qE "opening file=$XDG_RUNTIME_DIR/quillmoor-[A-Za-z0-9]{6}/$module.so" "$root/err" ||
        fail "$refusal: $module was not loaded from a private folder: $(grep -E 'quillmoor-' "$root/err" | head -3)"
    done
  fi
  if grep '^quillmoor:' "$root/err"; then fail "$refusal: a module failed"; fi
  for name in a.heic b.mp4; do
    grep -A3 -Fx "$name" "$root/out" | grep -q ' · full [0-9]*x[0-9]* ' || fail "$refusal: $name not decoded: $(cat "$root/out")"
  done
  grep -A1 -Fx c.nef "$root/out" | grep -qE '^  raw 3040x2014 ' || fail "$refusal: the NEF's size, read through Exiv2: $(cat "$root/out")"
  [ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || fail "$refusal: left behind: $(ls -A "$XDG_RUNTIME_DIR")"
done

# No private folder either: the runtime folder open to all, no temporary folder.
chmod 777 "$XDG_RUNTIME_DIR"
bench noexec TMPDIR=/nonexistent "$bin" --bench "$media" >"$root/out" 2>"$root/err"
grep -qx "quillmoor: the codec module could not be loaded (memfd_create: .*; from a private file, $XDG_RUNTIME_DIR: open to other users; from a private file, /nonexistent: .*): videos and HEIF files cannot be read" "$root/err" ||
  fail "the codec module's failure: $(cat "$root/err")"
grep -qx "quillmoor: the Exiv2 module could not be loaded (.*): the metadata of PNG, TIFF and most RAW files and the capture time of HEIF files cannot be read" "$root/err" ||
  fail "the Exiv2 module's failure: $(cat "$root/err")"
[ "$(grep -c '^quillmoor:' "$root/err")" = 2 ] || fail "each module's failure said once: $(cat "$root/err")"

# Folders another user can change are passed over too (giving them to her needs root): her
# sticky folder, where she may swap the fresh folder, and her link, which she may point elsewhere.
if [ "$(id -u)" = 0 ]; then
  mkdir -m 1777 "$root/hers" && chown 12345 "$root/hers"
  mkdir -m 700 "$root/own" && ln -s "$root/own" "$root/her-link" && chown -h 12345 "$root/her-link"
  bench noexec XDG_RUNTIME_DIR="$root/hers" TMPDIR="$root/her-link" "$bin" --bench "$media" >"$root/out" 2>"$root/err"
  grep -qx "quillmoor: the codec module could not be loaded (memfd_create: .*; from a private file, $root/hers: another user's folder (uid 12345); from a private file, $root/her-link: another user's symbolic link (uid 12345)): videos and HEIF files cannot be read" "$root/err" ||
    fail "folders another user controls: $(cat "$root/err")"
else
  echo "not root: folders of another user not tried"
fi
echo "without executable memory files or /proc the modules load from a private folder, which is removed; without that either, each failure is said once"
