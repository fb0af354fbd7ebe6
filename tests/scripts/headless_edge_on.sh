#!/usr/bin/env bash
# Mode key 3 made smaller with sixteen '-' (zoom 80) turns for five minutes:
# at 185.15 s a face seen edge-on is a sliver whose seed lies outside it, and
# the demo leaves it as its outline. The run ends at --until with exit status
# 0, the fill-leak guard silent.
set -uo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '0.1 3\n' >"$work/keys"
for i in $(seq 21 36); do echo "0.$i -" >>"$work/keys"; done
"$headless" run --keys "$work/keys" --until 300 --trace "$work/trace.jsonl" 2>"$work/err"
status=$?
((status == 0)) || fail "exit status $status: $(cat "$work/err")"
[[ ! -s $work/err ]] || fail "standard error: $(cat "$work/err")"
for op in printNumber printNumberLine endProgram; do
  ! grep -q "\"op\":\"$op\"" "$work/trace.jsonl" || fail "the trace has $op"
done
grep -q '"setWorldWindow","args":\[-6.0,-5.0,6.0,5.0\]' "$work/trace.jsonl" || fail "zoom 80 was not reached"
[[ $(tail -n 1 "$work/trace.jsonl") == '{"exit":0}' ]] || fail "the trace ends with $(tail -n 1 "$work/trace.jsonl")"
echo "edge-on face at zoom 80: the demo kept turning"
