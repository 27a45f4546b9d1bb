#!/usr/bin/env bash
# Release tool for software updates (needs the openssl command).
#
#   sign-update.sh keygen <private-key.pem>
#       Makes an Ed25519 key pair and prints the public key, for the build option
#       QUILLMOOR_UPDATE_PUBLIC_KEY or the setting "updatePublicKey". Keep the private key
#       out of the repository.
#   sign-update.sh sign <private-key.pem> <program> <version> <build> <url>
#       Prints the update feed entry for <program>: its length, SHA-256 and the Ed25519
#       signature of the statement the updater checks, which names both versions.
set -euo pipefail

usage() { sed -n '2,12p' "$0" >&2; exit 2; }

case "${1:-}" in
keygen)
  [ $# -eq 2 ] || usage
  [ ! -e "$2" ] || { echo "$2 exists already" >&2; exit 1; }
  (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
  openssl pkey -in "$2" -pubout -outform DER | tail -c 32 | base64
  ;;
sign)
  [ $# -eq 6 ] || usage
  key=$2 program=$3 version=$4 build=$5 url=$6
  [[ $build =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "the build must be dotted numbers: $build" >&2; exit 1; }
  for text in "$version" "$url"; do
    [[ $text != *[\"\\]* && $text != *[[:cntrl:]]* ]] || { echo "no quotes, backslashes or control characters: $text" >&2; exit 1; }
  done
  length=$(stat -c %s "$program")
  sha=$(sha256sum "$program" | cut -d ' ' -f 1)
  statement=$(mktemp)
  trap 'rm -f "$statement"' EXIT
  printf 'quillmoor-update-v1\nversion %s\nbuild %s\nlength %s\nsha256 %s\n' \
    "$version" "$build" "$length" "$sha" > "$statement"
  signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$statement" | base64 -w 0)
  printf '{"version": "%s", "build": "%s", "url": "%s", "length": %s, "sha256": "%s", "signature": "%s"}\n' \
    "$version" "$build" "$url" "$length" "$sha" "$signature"
  ;;
*)
  usage
  ;;
esac
