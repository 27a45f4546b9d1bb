#!/usr/bin/env bash
# FFmpeg, libheif and Qt Multimedia are in the codec module, which the program carries inside
# itself and loads on demand: the program links none of them, a --bench over JPEG and RAW
# files never loads them, one over a HEIC and videos loads the module and decodes each; so
# does an installed copy, which is the program file alone, and a copy of only the program
# file in a folder of its own (what an update replaces).
set -u
bin=$1 testdata=$2
source "$(dirname "$0")/common.bash"
needs_samples "$testdata"
root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache \
       XDG_DATA_HOME=$root/home/.local/share
mkdir -p "$HOME"
fail() { echo "FAILED: $*"; exit 1; }
codec_libraries='libquillmoor-codecs|libavformat|libavcodec|libswscale|libheif|libQt6Multimedia'
# The module as loaded: from the anonymous file it was written to.
module_file='file=/proc/self/fd/[0-9]+'

linked=$(ldd "$bin") || fail "ldd"
if printf '%s\n' "$linked" | grep -E "$codec_libraries"; then fail "the program links a codec library"; fi

# The libraries the dynamic loader opened for a --bench over $1 (of the program $2).
opened() { LD_DEBUG=files "${2:-$bin}" --bench "$1" 2>&1 >"$root/out" | grep -o 'file=[^ ]*' | sort -u; }

stills=$root/stills; mkdir -p "$stills"
cp "$testdata/jpeg/o3_Apple_iPhone5.jpg" "$testdata/raw/cr3/Canon_EOS_R6_pruned.CR3" "$stills/"
if opened "$stills" | grep -E "$codec_libraries|$module_file"; then fail "a --bench of stills loaded a codec library"; fi
grep -q ' · full [0-9]*x[0-9]* ' "$root/out" || fail "the stills were not decoded"

media=$root/media; mkdir -p "$media"
cp "$testdata/heic/Apple_iPhone7_o1.heic" "$media/a.heic"
cp "$testdata/video/Android_6.0.1_1080p.mp4" "$media/b.mp4"
cp "$testdata/video/Apple_iPhone6_portrait_rot90.mov" "$media/c.mov"
# Decoded in full, with the stored size the probe read (turned upright for the .mov).
check_media() {
  grep -qE "$module_file" <<<"$1" || fail "the module was not loaded: $1"
  if grep libquillmoor-codecs <<<"$1"; then fail "a module file was loaded, not the one in the program"; fi
  grep -q 'libavcodec' <<<"$1" || fail "the module did not bring FFmpeg: $1"
  for name in a.heic b.mp4 c.mov; do
    grep -A3 -Fx "$name" "$root/out" | grep -q ' · full [0-9]*x[0-9]* ' || fail "$name not decoded: $(cat "$root/out")"
  done
  grep -A1 -Fx c.mov "$root/out" | grep -qE '^  raw 320x568 ' || fail "the .mov's size: $(cat "$root/out")"
}
check_media "$(opened "$media")"

# The program file alone, copied to a folder of its own, as an update leaves it.
mkdir -p "$root/alone"; cp "$bin" "$root/alone/quillmoor"
check_media "$(opened "$media" "$root/alone/quillmoor")"

# An install in a folder of its own (DESTDIR: nothing outside it is touched): the program
# file, and no module file beside it or in a library folder.
DESTDIR=$root/dest cmake --install "$(dirname "$bin")" --prefix /opt/quillmoor >/dev/null || fail "cmake --install"
installed=$(find "$root/dest/opt/quillmoor" -name quillmoor -type f -perm -u+x | head -n 1)
[ -n "$installed" ] || fail "the install lacks the program"
if find "$root/dest" -name '*.so*' | grep .; then fail "the install holds a separate library"; fi
check_media "$(opened "$media" "$installed")"
echo "the codec module, carried in the program, loads only for HEIF files and videos, in the build, alone and installed"
