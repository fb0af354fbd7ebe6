#!/usr/bin/env bash
# Measures vantimor-headless replay on a large file: its peak memory (the
# largest resident set, from /usr/bin/time) and its time, reading the file by
# name and from standard input. The file is made in a temporary folder (under
# TMPDIR) and removed at the end.
#   scripts/measure-replay.sh [--mib N] [--build DIR]   N MiB of calls (default 1024), DIR/vantimor-headless (default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mib=1024
build=$root/build
while (($#)); do
  case $1 in
    --mib) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "measure-replay.sh: --mib needs a whole number from 1" >&2; exit 2; }
      mib=$2; shift 2 ;;
    --build) [[ -n ${2:-} ]] || { echo "measure-replay.sh: --build needs a folder" >&2; exit 2; }
      build=$2; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure-replay.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
done
headless=$build/vantimor-headless
[[ -x $headless ]] || { echo "measure-replay.sh: no $headless (build it first)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "measure-replay.sh: /usr/bin/time is missing (scripts/setup.sh --test)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The file and, for standard input, its copy.
free_mib=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
((free_mib > 2 * mib + 64)) || { echo "measure-replay.sh: $free_mib MiB free under $work, $((2 * mib + 64)) needed" >&2; exit 1; }

echo "== making $mib MiB of calls in $work"
# A MiB of the text screen's calls: clears, moves and lines printed.
{
  for ((i = 0; i < 1000; i++)); do
    echo '{"op":"clearScreen"}'
    echo '{"op":"moveCursor","args":[12,30]}'
    echo '{"op":"printLine","args":["a line on the text screen, of some length"]}'
    echo '{"op":"setTextColor","args":[14,1]}'
    echo '{"op":"printNumber","args":[3.140625]}'
  done
} >"$work/block"
block=$(stat -c %s "$work/block")
for ((size = 0; size < mib << 20; size += block)); do cat "$work/block"; done >"$work/calls.jsonl"
rm "$work/block"
lines=$(wc -l <"$work/calls.jsonl")
echo "   $(stat -c %s "$work/calls.jsonl") bytes, $lines lines"

measure() {
  local what=$1; shift
  TMPDIR=$work /usr/bin/time -f '%M %e' -o "$work/time" "$@" >/dev/null
  read -r peak seconds <"$work/time"
  awk -v what="$what" -v kb="$peak" -v s="$seconds" 'BEGIN { printf "%-22s peak %6.1f MB resident, %6.1f s\n", what, kb / 1000, s }'
}
measure "replay FILE" "$headless" replay "$work/calls.jsonl"
measure "replay - <FILE" sh -c '"$0" replay - <"$1"' "$headless" "$work/calls.jsonl"
