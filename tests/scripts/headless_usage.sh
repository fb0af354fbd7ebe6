#!/usr/bin/env bash
# vantimor-headless refuses bad command lines, key scripts, replay files and
# output paths with exit status 2 before anything runs.
set -uo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS MESSAGE-PART ARGS...: runs the tool, checks its status and standard error.
expect() {
  local want=$1 says=$2; shift 2
  "$headless" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL: vantimor-headless $*: exit $got, wanted $want"; cat "$work/err"; failures=$((failures + 1))
  elif ! grep -qF -- "$says" "$work/err" "$work/out"; then
    echo "FAIL: vantimor-headless $*: no '$says' in:"; cat "$work/err"; failures=$((failures + 1))
  fi
}

expect 2 "subcommand"
expect 2 "subcommand" fly
expect 2 "not expected" run --fast
expect 2 "--start" run --start 86400
expect 2 "--start" run --start -3
expect 2 "--start" run --start 1e3
expect 2 "--until" run --until soon
expect 2 "--keys" run --keys
expect 2 "FILE" replay
expect 2 "not expected" replay a b
expect 2 "$work/none.keys" run --keys "$work/none.keys"
expect 2 "$work/none.jsonl" replay "$work/none.jsonl"
expect 2 "TRACE" rerun
expect 2 "not expected" rerun a b
expect 2 "$work/none.jsonl" rerun "$work/none.jsonl"
expect 2 "is a folder" rerun "$work"
# A line that never ends is refused at its limit, not read to its end.
expect 2 "/dev/zero:1: longer than 65536 bytes" rerun /dev/zero
printf 'hello\n' >"$work/hello.jsonl"
expect 2 "hello.jsonl:1: not valid JSON" rerun "$work/hello.jsonl" --frames "$work/hello-frames"
[[ ! -e $work/hello-frames ]] || { echo "FAIL: rerun of no trace made its --frames folder"; failures=$((failures + 1)); }

printf '0 7\n# fine\n\n0.5 f\n0.4 x\n' >"$work/decreasing.keys"
expect 2 "decreasing.keys:5:" run --keys "$work/decreasing.keys"
printf '0 7\n1 F1\n' >"$work/unknown.keys"
expect 2 "unknown.keys:2: unknown KEY 'F1'" run --keys "$work/unknown.keys"

printf '{"op":"setDisplayMode","args":[12]}\n\n{"op":"readKeyWait"}\n' >"$work/reads.jsonl"
expect 2 "reads.jsonl:3:" replay "$work/reads.jsonl"
printf '{"op":"setPixel","args":[1,2]}\n' >"$work/short.jsonl"
expect 2 "short.jsonl:1: setPixel takes 3 arguments" replay "$work/short.jsonl"
printf '{"op":"tileFill","args":[0,0,"0",1]}\n' >"$work/odd.jsonl"
expect 2 "odd.jsonl:1:" replay "$work/odd.jsonl"

# Nothing runs: no trace is written, no capture taken.
touch "$work/file"
expect 2 "trace" run --trace "$work/missing/trace.jsonl"
expect 2 "folder" run --frames "$work/file/frames"
expect 2 "unknown.keys:2:" run --keys "$work/unknown.keys" --trace "$work/t.jsonl" --frames "$work/f"
if [[ -e "$work/t.jsonl" || -e "$work/f" ]]; then
  echo "FAIL: a refused run left a trace or captures"; failures=$((failures + 1))
fi

# A write error during the run is exit status 1.
if [[ -w /dev/full ]]; then
  printf '0.1 7\n' >"$work/seven.keys"
  expect 1 "cannot write the trace" run --keys "$work/seven.keys" --until 30 --trace /dev/full
fi

# Help is no error, and says what the contract leaves open.
expect 0 "SUBCOMMAND" --help
expect 0 "720 x 400" --help
expect 0 "--until" run --help
expect 0 "code:N" run --help
expect 0 "FILE" replay --help

if ((failures > 0)); then
  echo "$failures usage check(s) failed"
  exit 1
fi
echo "all usage checks passed"
