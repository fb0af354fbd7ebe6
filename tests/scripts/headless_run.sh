#!/usr/bin/env bash
# vantimor-headless run: the demo with a key script gives a trace that starts
# with the menu and ends with the exit; --until stops the run where it is.
set -euo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
png_size() { od -An -tu4 --endian=big -j16 -N8 "$1" | xargs; }

# The menu, "x" for the aspect setting, "0" to quit.
printf '# the menu\n0.5 x\n1 0\n' >"$work/quit.keys"
"$headless" run --keys "$work/quit.keys" --trace "$work/quit.jsonl"
[[ $(head -n 1 "$work/quit.jsonl") == '{"op":"setDisplayMode","args":[0]}' ]] ||
  fail "the trace does not start with the text mode: $(head -n 1 "$work/quit.jsonl")"
head -n 20 "$work/quit.jsonl" | grep -q '^{"op":"printLine","args":\[" 7 - 640x480x16' ||
  fail "the menu's lines are not among the first calls"
grep -qx '{"op":"readKeyWait","result":"x"}' "$work/quit.jsonl" || fail "no readKeyWait of x"
grep -qx '{"op":"readKeyWait","result":"0"}' "$work/quit.jsonl" || fail "no readKeyWait of 0"
[[ $(tail -n 2 "$work/quit.jsonl" | head -n 1) == '{"op":"endProgram"}' ]] || fail "no endProgram before the exit"
[[ $(tail -n 1 "$work/quit.jsonl") == '{"exit":0}' ]] || fail "the trace does not end with exit 0"

# Keys from standard input, the trace to standard output: the same run.
"$headless" run --keys - --trace - <"$work/quit.keys" >"$work/stdio.jsonl"
cmp -s "$work/quit.jsonl" "$work/stdio.jsonl" || fail "the run from standard input differs"

# Without keys the menu's wait finds the input ended.
"$headless" run --trace "$work/nokeys.jsonl"
[[ $(tail -n 2 "$work/nokeys.jsonl" | head -n 1) == '{"op":"readKeyWait"}' ]] ||
  fail "without keys, the trace does not end at the menu's wait"

# Mode 12 until 0.5 s: the last capture still shows mode 12.
printf '0.1 7\n' >"$work/seven.keys"
"$headless" run --keys "$work/seven.keys" --until 0.5 --frames "$work/frames" --trace "$work/seven.jsonl"
last=$(ls "$work/frames" | sort | tail -n 1)
[[ $(png_size "$work/frames/$last") == "640 480" ]] || fail "the last capture $last is not 640 x 480"
[[ $(grep -c '^{"capture":' "$work/seven.jsonl") == $(ls "$work/frames" | wc -l) ]] ||
  fail "the trace does not name every capture"
[[ $(tail -n 3 "$work/seven.jsonl" | head -n 1) == '{"op":"waitVerticalRetrace"}' ]] ||
  fail "the run did not stop at a retrace"

# The same run twice gives the same trace and pictures.
"$headless" run --keys "$work/seven.keys" --until 0.5 --frames "$work/frames2" --trace "$work/seven2.jsonl"
cmp -s "$work/seven.jsonl" "$work/seven2.jsonl" || fail "a second run differs"
cmp -s "$work/frames/$last" "$work/frames2/$last" || fail "a second run's pictures differ"
echo "run checks passed"
