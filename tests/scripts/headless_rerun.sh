#!/usr/bin/env bash
# vantimor-headless rerun on files: a run's trace reruns with exit 0, and the
# rerun writes the same trace and the same pictures as the run; a trace with
# one argument changed fails at that line with exit 1.
set -euo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '0.1 x\n0.3 7\n0.5 f\n0.6 +\n0.8 enter\n1 3\n1.2 space\n1.5 esc\n' >"$work/session.keys"
"$headless" run --keys "$work/session.keys" --trace "$work/run.jsonl" --frames "$work/run-frames"
"$headless" rerun "$work/run.jsonl" --trace "$work/rerun.jsonl" --frames "$work/rerun-frames" 2>"$work/err" ||
  fail "rerun: exit $?: $(cat "$work/err")"
[[ ! -s $work/err ]] || fail "rerun said: $(cat "$work/err")"
cmp -s <(grep -v '^{"capture":' "$work/run.jsonl") <(grep -v '^{"capture":' "$work/rerun.jsonl") ||
  fail "the rerun's calls differ from the run's"
# A rerun captures at every readKeyWait, a run only where it has to wait: so
# the pictures agree once the waits' own captures are set aside.
[[ $(ls "$work/rerun-frames" | wc -l) -ge $(ls "$work/run-frames" | wc -l) ]] || fail "the rerun took fewer captures"
cmp -s "$work/run-frames/$(ls "$work/run-frames" | tail -n 1)" "$work/rerun-frames/$(ls "$work/rerun-frames" | tail -n 1)" ||
  fail "the last pictures differ"

# Trace from standard input, to standard output.
"$headless" rerun - --trace - <"$work/run.jsonl" >"$work/stdio.jsonl" || fail "rerun of standard input: exit $?"
cmp -s <(grep -v '^{"capture":' "$work/run.jsonl") "$work/stdio.jsonl" || fail "the rerun from standard input differs"

line=$(grep -n -m 1 '"op":"drawLineTo"' "$work/run.jsonl" | cut -d: -f1)
sed "${line}s/,\\([0-9]*\\)\\]}\$/,99]}/" "$work/run.jsonl" >"$work/edited.jsonl"
! cmp -s "$work/run.jsonl" "$work/edited.jsonl" || fail "the edit changed nothing"
status=0
"$headless" rerun "$work/edited.jsonl" 2>"$work/err" || status=$?
((status == 1)) || fail "rerun of an edited trace: exit $status, wanted 1"
grep -q "^vantimor-headless: $work/edited.jsonl:$line: the trace holds" "$work/err" ||
  fail "the message does not name line $line: $(cat "$work/err")"
echo "rerun checks passed"
