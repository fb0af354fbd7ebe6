#!/usr/bin/env bash
# scripts/measure-desktop.sh still works against vantimor's timing log: a
# short run gives every figure, each a number (what they should be is for
# BENCHMARKS.md, not for a test); its command line, and the floor program's,
# answer --help and refuse what they do not know.
set -euo pipefail
build=${VANTIMOR_BUILD_DIR:?set VANTIMOR_BUILD_DIR to the build directory}
source_dir=${VANTIMOR_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
measure="$source_dir/scripts/measure-desktop.sh"
fail() { echo "FAIL desktop_measure: $*"; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP desktop_measure: $tool is not installed"; exit 77; }
done

"$measure" --help | grep -q "VANTIMOR_TIMING_LOG" || fail "--help does not tell where the timings come from"
status=0
"$measure" --keys 0 2>/dev/null || status=$?
((status == 2)) || fail "--keys 0 ended with $status, wanted 2"
status=0
"$measure" --bogus 2>/dev/null || status=$?
((status == 2)) || fail "an unknown argument ended with $status, wanted 2"

floor="$build/vantimor-window-floor"
"$floor" --help | grep -q -- "--rate" || fail "the floor's --help does not tell its options"
for bad in "--rate 0" "--width 3" "--bogus"; do
  status=0
  # shellcheck disable=SC2086
  "$floor" $bad 2>/dev/null || status=$?
  ((status == 2)) || fail "the floor with $bad ended with $status, wanted 2"
done
status=0
"$measure" --rounds x 2>/dev/null || status=$?
((status == 2)) || fail "--rounds x ended with $status, wanted 2"

out=$("$measure" --build "$build" --seconds 1 --rounds 2 --keys 3) || fail "the measuring run failed: $out"
number='[0-9]+(\.[0-9]+)?'
for line in \
  "render path +(surface \(.+\)|renderer .+), window 1280x960$" \
  "round 1 +vantimor $number %, floor $number %, ratio $number$" \
  "round 2 +vantimor $number %, floor $number %, ratio $number$" \
  "CPU, mode 12 +vantimor $number % of one core, the floor $number %, ratio $number \(medians of 2 rounds" \
  "pictures shown +[1-9][0-9]* .*, [0-9]+ rows of the picture each on average$" \
  "start to first menu +$number ms" \
  "peak memory \(VmHWM\) +$number MB" \
  "retrace interval +mean $number ms over [1-9][0-9]*, period 16\.6834 ms" \
  "key to its picture +mean $number ms \($number periods\), at most $number ms \($number\) over 3 keys"; do
  grep -Eq "^$line" <<<"$out" || fail "no line like '$line' in:
$out"
done
echo "PASS desktop_measure"
