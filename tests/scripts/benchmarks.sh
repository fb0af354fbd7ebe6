#!/usr/bin/env bash
# The benchmarks run to the end, every one with its floor and ratio, none
# stopped by an error (a whole frame whose demo ended before its frames, a
# fill that stopped short). No figure is judged here: BENCHMARKS.md has them.
set -euo pipefail
bench="$VANTIMOR_BUILD_DIR/bench/vantimor-bench"
if [[ ! -x "$bench" ]]; then
  echo "SKIP: $bench not built (Google Benchmark missing)"
  exit 77
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$bench" --benchmark_min_time=0.001 --benchmark_format=json >"$out" 2>/dev/null || fail "the benchmarks exited with $?"
! grep -q '"error_occurred": true' "$out" || fail "a benchmark stopped: $(grep -A1 '"error_occurred": true' "$out" | tail -n 1)"
for group in ClearPage EraseBox FaceOutline FloodFill TileFill PageSwap PrintTextLine WholeFrame RenderRgb WindowPicture ScaleToWindow WebmOverLibvpx; do
  grep -q "\"name\": \"$group/" "$out" || fail "no $group benchmark ran"
done
[[ $(grep -c '"name": "WholeFrame/' "$out") == 21 ]] || fail "not every mode and fill style had its whole-frame benchmark"
names=$(grep -c '"name": ' "$out")
ratios=$(grep -c '"ratio": ' "$out")
# Every benchmark but the page swap (which writes no pixels) has a floor.
[[ $ratios == $((names - 1)) ]] || fail "$ratios ratios for $names benchmarks"
echo "benchmark checks passed"
