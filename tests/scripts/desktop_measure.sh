#!/usr/bin/env bash
# scripts/measure-desktop.sh still works against vantimor's timing log: a
# short run gives every figure, each a number (what they should be is for
# BENCHMARKS.md, not for a test); its command line answers --help and refuses
# what it does not know.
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

out=$("$measure" --build "$build" --seconds 1 --keys 3) || fail "the measuring run failed: $out"
number='[0-9]+(\.[0-9]+)?'
for line in \
  "render path +(surface \(.+\)|renderer .+), window 1280x960$" \
  "CPU, mode 12 +$number % of one core" \
  "pictures shown +[1-9][0-9]* " \
  "start to first menu +$number ms" \
  "peak memory \(VmHWM\) +$number MB" \
  "retrace interval +mean $number ms over [1-9][0-9]*, period 16\.6834 ms" \
  "key to its picture +mean $number ms, at most $number ms over 3 keys"; do
  grep -Eq "^$line" <<<"$out" || fail "no line like '$line' in:
$out"
done
echo "PASS desktop_measure"
