#!/usr/bin/env bash
# --selftest reads the user's tag colours and never changes them: with tag 1 Green the
# label check looks for Green and passes; with no tag showing Red exactly the check of a
# Lightroom-only Red label fails and the run ends with status 1.
set -u
bin=$1
root=$(mktemp -d); trap 'rm -rf "$root"' EXIT
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_CACHE_HOME=$root/home/.cache \
       XDG_DATA_HOME=$root/home/.local/share TMPDIR=$root/tmp
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"
settings=$XDG_CONFIG_HOME/app.quillmoor.Quillmoor.json
fail() { echo "FAILED: $*"; printf '%s\n' "$out"; exit 1; }

printf '{"tagColours":{"1":"Green"}}' >"$settings"
out=$("$bin" --selftest 2>/dev/null); status=$?
[ $status -eq 0 ] || fail "tag 1 Green: exit status $status"
[ "$(printf '%s\n' "$out" | tail -n 1)" = "All checks passed" ] || fail "tag 1 Green: wrong summary"

printf '{"tagColours":{"2":"White"}}' >"$settings"
before=$(cat "$settings")
out=$("$bin" --selftest 2>/dev/null); status=$?
[ $status -eq 1 ] || fail "no Red: exit status $status"
failed=$(printf '%s\n' "$out" | grep '^FAIL  ')
[ "$failed" = "FAIL  reads a Lightroom-only Red label" ] || fail "no Red: wrong failures: $failed"
[ "$(printf '%s\n' "$out" | tail -n 2 | tr '\n' '|')" = "|1 check(s) failed|" ] || fail "no Red: wrong summary"
[ "$(cat "$settings")" = "$before" ] || fail "the settings were changed"
echo "self-test follows the user's tag colours"
