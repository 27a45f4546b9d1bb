#!/usr/bin/env bash
# Exiv2 is in a module of its own, which the program carries inside itself and loads on
# demand: the program does not link it, a --bench over JPEGs never loads it, one over a NEF
# and a PNG loads it from inside the program (no module file on disk) and reads their
# metadata through it, without loading the codec module's libraries. OpenSSL, GIO and
# libblkid are likewise loaded only when first needed: neither linked nor opened for JPEGs.
set -u
bin=$1 testdata=$2
source "$(dirname "$0")/common.bash"
needs_samples "$testdata"
root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache \
       XDG_DATA_HOME=$root/home/.local/share
mkdir -p "$HOME"
fail() { echo "FAILED: $*"; exit 1; }
# A module as loaded: from the anonymous file it was written to.
module_file='file=/proc/self/fd/[0-9]+'

if ldd "$bin" | grep -E 'libexiv2|libquillmoor-exiv2'; then fail "the program links Exiv2"; fi
first_need='libcrypto|libgio|libblkid'
if ldd "$bin" | grep -E "$first_need"; then fail "the program links a library it loads when first needed"; fi

# The libraries the dynamic loader opened for a --bench over $1.
opened() { LD_DEBUG=files "$bin" --bench "$1" 2>&1 >"$root/out" | grep -o 'file=[^ ]*' | sort -u; }

jpegs=$root/jpegs; mkdir -p "$jpegs"
cp "$testdata/jpeg/o3_Apple_iPhone5.jpg" "$testdata/jpeg/xmp_label_Canon_EOS_7D.jpg" "$jpegs/"
if opened "$jpegs" | grep -E "libexiv2|$first_need|$module_file"; then
  fail "a --bench of JPEGs loaded Exiv2, a module or a library loaded when first needed"
fi
grep -q 'Camera: iPhone 5 ' "$root/out" || fail "the JPEGs' details: $(cat "$root/out")"

others=$root/others; mkdir -p "$others"
cp "$testdata/raw/nef/Nikon_D70_stripped.nef" "$testdata/other/Nikon_D1X_GIMP.png" "$others/"
loaded=$(opened "$others")
grep -qE "$module_file" <<<"$loaded" || fail "the module was not loaded: $loaded"
grep -q 'libexiv2' <<<"$loaded" || fail "the module did not bring Exiv2: $loaded"
if grep libquillmoor-exiv2 <<<"$loaded"; then fail "a module file was loaded, not the one in the program"; fi
if grep -E 'libavcodec|libheif|libQt6Multimedia' <<<"$loaded"; then fail "the codec module's libraries were loaded"; fi
# Read through it: the NEF's camera and capture time, the PNG's size.
nef=$(grep -A4 -Fx Nikon_D70_stripped.nef "$root/out")
grep -q ' captured 2004-06-09 ' <<<"$nef" && grep -q 'Camera: NIKON D70 ' <<<"$nef" || fail "the NEF's metadata: $nef"
grep -A1 -Fx Nikon_D1X_GIMP.png "$root/out" | grep -qE '^  raw [1-9][0-9]*x[1-9][0-9]* ' || fail "the PNG's size: $(cat "$root/out")"
echo "the Exiv2 module, carried in the program, loads only for files that need Exiv2"
