#!/usr/bin/env bash
# vantimor-fill-sweep finds the fill that escapes the outline of a face seen
# edge-on: in mode key 3 at zoom 80, 185.15 s into the mode, which the
# fill-leak guard sees, and in mode key 1, where the tile leaves the guard's
# pixel black. Also its usage errors.
set -uo pipefail
sweep="$VANTIMOR_BUILD_DIR/vantimor-fill-sweep"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS TEXT ARGS...: runs the sweep, checks its status and that TEXT is in its output.
expect() {
  local want=$1 says=$2; shift 2
  "$sweep" --quiet "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [[ $got != "$want" ]]; then
    fail "vantimor-fill-sweep $*: exit $got, wanted $want"; cat "$work/out" "$work/err"
  elif ! grep -qF -- "$says" "$work/out" "$work/err"; then
    fail "vantimor-fill-sweep $*: no '$says' in:"; cat "$work/out" "$work/err"
  fi
}

expect 0 "Usage" --help
expect 2 "--keys" --keys 8
expect 2 "--fills" --fills 3
expect 2 "--zoom" --zoom 31
expect 2 "--zoom" --zoom 90 80
expect 2 "--from" --from 10 --to 5
expect 2 "not expected" --fast

expect 1 "key 3 (mode 7), fill 2, zoom 80, tick 3371 (elapsed 185.15 s, pitch 92.575): tileFill painted" \
  --keys 3 --fills 2 --zoom 80 --from 185 --to 186
grep -qF "the guard stopped the program" "$work/out" || fail "the guard did not stop mode key 3"
expect 1 "key 1 (mode 1), fill 2, zoom 80, tick 3371 (elapsed 185.15 s, pitch 92.575): tileFill painted" \
  --keys 1 --fills 2 --zoom 80 --from 185 --to 186
grep -qF "the guard did not see it" "$work/out" || fail "the guard saw the leak in mode key 1"
# A face seen squarely: its fill stays inside.
expect 0 "leaks 0 (the guard saw 0), guard stops 0" --fills 12 --zoom 64 --to 10

((failures == 0)) || exit 1
echo "fill sweep: all checks passed"
