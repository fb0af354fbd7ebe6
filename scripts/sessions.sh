#!/usr/bin/env bash
# Records a fixed set of scripted sessions with vantimor-headless: the trace,
# every capture, the messages and the exit status of each, to tell whether a
# change that should alter nothing did.
#   scripts/sessions.sh [--build DIR] record OUT   writes the sessions into OUT (emptied first)
#   scripts/sessions.sh [--build DIR] check REF    records them afresh and compares with REF,
#                                                  byte for byte; exit 1 at any difference
# Sessions: every mode in every fill style with aspect and zoom keys, the zoom's
# two ends, a run across midnight, and a replay of every replay file in
# tests/data and fuzz/corpus/replay. DIR defaults to build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }
fail_usage() { echo "sessions.sh: $*" >&2; echo "Try scripts/sessions.sh --help" >&2; exit 2; }

while (($#)); do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --build) (($# >= 2)) || fail_usage "--build needs a folder"; build=$2; shift 2 ;;
    *) break ;;
  esac
done
(($# == 2)) || fail_usage "expected 'record OUT' or 'check REF'"
action=$1 target=$2
[[ $action == record || $action == check ]] || fail_usage "unknown action '$action'"
headless="$build/vantimor-headless"
[[ -x $headless ]] || { echo "sessions.sh: no $headless: build it first" >&2; exit 2; }

# keys START STEP KEY...: one key a line from START seconds, STEP apart.
keys() {
  local t=$1 step=$2; shift 2
  for k in "$@"; do printf '%s %s\n' "$t" "$k"; t=$(awk -v a="$t" -v b="$step" 'BEGIN { printf "%.2f", a + b }'); done
}
repeat() { local n=$1 k=$2; for ((i = 0; i < n; ++i)); do printf '%s ' "$k"; done; }

# run NAME [RUN OPTIONS...] < KEYS: one session of `run`.
run() {
  local name=$1; shift
  local dir="$out/$name"
  mkdir -p "$dir"
  cat >"$dir/keys"
  local status=0
  "$headless" run --keys "$dir/keys" --trace "$dir/trace.jsonl" --frames "$dir/frames" "$@" \
    2>"$dir/stderr" || status=$?
  echo "$status" >"$dir/status"
}

replay() {
  local name=$1 file=$2
  local dir="$out/$name"
  mkdir -p "$dir"
  local status=0
  "$headless" replay "$file" --trace "$dir/trace.jsonl" --frames "$dir/frames" 2>"$dir/stderr" || status=$?
  echo "$status" >"$dir/status"
}

record_all() {
  local fills=(dither outline solid)  # f pressed 0, 1, 2 times
  for mode in 1 2 3 4 5 6 7; do
    for f in 0 1 2; do
      local aspect=$(((mode + f) % 4)) next=$((mode % 7 + 1))
      {
        keys 0.05 0.05 $(repeat "$aspect" x) "$mode"
        keys 0.5 0.05 $(repeat "$f" f)
        keys 0.7 0.03 + + + + + + - -
        # A digit goes straight into the next mode, Space back to a waiting menu, then quit.
        keys 1.3 0.4 "$next" space esc
      } | run "mode$mode-${fills[f]}" --until 3
    done
  done
  keys 0.1 0.02 7 $(repeat 40 +) | run zoom-in --until 2
  keys 0.1 0.02 3 $(repeat 70 -) f | run zoom-out --until 2.5
  keys 0.1 0.05 1 tab F f | run midnight --start 86399.5 --until 1.5
  replay replay-every-mode "$root/tests/data/every_mode.jsonl"
  for file in "$root"/fuzz/corpus/replay/*.jsonl; do
    replay "replay-$(basename "$file" .jsonl)" "$file"
  done
}

case $action in
  record)
    out=$target
    rm -rf "$out"
    mkdir -p "$out"
    record_all
    echo "sessions.sh: $(find "$out" -type f | wc -l) files in $out"
    ;;
  check)
    [[ -d $target ]] || { echo "sessions.sh: no recording in $target" >&2; exit 2; }
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
    record_all
    if diff -rq "$target" "$out" >"$out.diff" 2>&1; then
      echo "sessions.sh: identical to $target ($(find "$out" -type f | wc -l) files)"
      rm -f "$out.diff"
    else
      echo "sessions.sh: differs from $target:" >&2
      sed "s|$out|NEW|g" "$out.diff" | head -n 20 >&2
      rm -f "$out.diff"
      exit 1
    fi
    ;;
esac
