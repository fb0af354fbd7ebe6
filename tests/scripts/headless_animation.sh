#!/usr/bin/env bash
# vantimor-headless run --animation as a user runs it: usage errors name the
# option; a disk that fills while the animation is written ends the run with
# exit status 1 and leaves nothing under the file's name nor its temporary.
set -euo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
printf '0.1 7\n' >"$work/seven.keys"

status=0
"$headless" run --keys "$work/seven.keys" --animation-height -480 --animation "$work/a.webp" 2>"$work/err" ||
  status=$?
((status == 2)) || fail "a negative height: exit status $status, not 2"
grep -q -- '--animation-height' "$work/err" || fail "the message does not name --animation-height: $(cat "$work/err")"
[[ ! -e $work/a.webp && ! -e $work/a.webp.part ]] || fail "a refused run wrote the animation"

for extension in webp gif; do
  file="$work/run.$extension"
  "$headless" run --keys "$work/seven.keys" --until 6 --animation "$file"
  [[ $(stat -c %s "$file") -gt 65536 ]] || fail "run.$extension is too small for the test's full disk"
  rm "$file"
  # A file size limit stands for the full disk: writes past it fail (the signal ignored).
  status=0
  (ulimit -f 64; trap '' XFSZ; exec "$headless" run --keys "$work/seven.keys" --until 6 --animation "$file") \
    2>"$work/err" || status=$?
  ((status == 1)) || fail "a full disk while writing run.$extension: exit status $status, not 1"
  [[ ! -e $file ]] || fail "a failed run left run.$extension"
  [[ ! -e $file.part ]] || fail "a failed run left run.$extension.part"
  grep -q "run.$extension" "$work/err" || fail "the message does not name the file: $(cat "$work/err")"
done
echo "the animations refuse bad options and leave no partial file"
