#!/usr/bin/env bash
# --import-test where libcrypto loads but can't compute SHA-256: an OpenSSL configuration that
# asks for a FIPS provider that isn't installed. Every digest must still be the true one: the
# import records what sha256sum says, and a card photo whose name and size match a different
# file already in the import folder is copied beside it, not taken for it. Needs root (loop
# devices).
set -u
bin=$1
source "$(dirname "$0")/common.bash"
card_test_folder openssl sha256sum
fail() { echo "$1"; printf '%s\n' "$2"; exit 1; }

cat > "$work/openssl.cnf" <<'CNF'
openssl_conf = openssl_init

[openssl_init]
alg_section = evp_properties

[evp_properties]
default_properties = fips=yes
CNF
# The configuration must really leave OpenSSL without SHA-256 here, or this test shows nothing.
if OPENSSL_CONF=$work/openssl.cnf openssl dgst -sha256 /dev/null >/dev/null 2>&1; then
  fail "OpenSSL still computes SHA-256 under $work/openssl.cnf" ""
fi

folder="2026-11-21 Greta & Olav"
mkdir -p "$work/content/DCIM/100EOSR5" "$work/card" "$work/main/$folder" "$work/backup"
head -c 300000 /dev/urandom > "$work/content/DCIM/100EOSR5/IMG_0001.CR3"
head -c 200000 /dev/urandom > "$work/content/DCIM/100EOSR5/IMG_0002.CR3"
# Another photo of the same name and size, already in the main folder.
head -c 300000 /dev/urandom > "$work/main/$folder/IMG_0001.CR3"
cp "$work/main/$folder/IMG_0001.CR3" "$work/other"
loop_card 32M "$work/card.img" "$work/content" "$work/card"

out=$(OPENSSL_CONF=$work/openssl.cnf "$bin" --import-test "$work/card" "$work/main" "$work/backup" --expect-new 2 2>&1)
status=$?
[ $status -eq 0 ] || fail "the import exited $status" "$out"
[ "$(printf '%s\n' "$out" | grep -c "^quillmoor: OpenSSL can't compute SHA-256 here (EVP_DigestInit_ex failed: ")" -eq 1 ] ||
  fail "standard error doesn't say once why OpenSSL isn't used" "$out"
printf '%s\n' "$out" | grep -q "^Copied 2 photos (" || fail "not both photos were copied" "$out"

cmp -s "$work/main/$folder/IMG_0001.CR3" "$work/other" || fail "the photo already in the folder changed" "$out"
cmp -s "$work/main/$folder/IMG_0001-2.CR3" "$work/content/DCIM/100EOSR5/IMG_0001.CR3" ||
  fail "the card's IMG_0001.CR3 wasn't copied beside the other photo of its name" "$(ls -la "$work/main/$folder")"
for n in 1 2; do
  name=IMG_000$n.CR3
  sum=$(sha256sum "$work/content/DCIM/100EOSR5/$name" | cut -d' ' -f1)
  for ledger in "$work/main/$folder/.quillmoor-imports.jsonl" "$work/backup/$folder/.quillmoor-imports.jsonl"; do
    grep -F "\"n\":\"$name\"" "$ledger" | grep -qF "\"h\":\"$sum\"" ||
      fail "$ledger doesn't record the true SHA-256 of $name ($sum)" "$(cat "$ledger")"
  done
done
grep -q "0000000000000000000000000000000000000000000000000000000000000000" \
  "$work"/{main,backup}/"$folder"/.quillmoor-imports.jsonl "$work"/{main,backup}/"$folder"/Quillmoor\ Import\ *.txt &&
  fail "a digest of zeros was recorded" "$(cat "$work/main/$folder"/.quillmoor-imports.jsonl)"
echo "import where OpenSSL can't compute SHA-256: passed"
