#!/usr/bin/env bash
# Builds the benchmarks (installing what they need on Debian) and runs them.
#   scripts/bench.sh [--quick] [BENCHMARK OPTIONS...]
#     --quick       one short run of each (no repetitions): a check that all run
#     otherwise     5 repetitions, medians only, as BENCHMARKS.md reports them
#   Further options go to build-bench/bench/vantimor-bench, for instance
#   --benchmark_filter=WholeFrame or --benchmark_format=json (try --help there).
# Each result shows its floor (floor_us, a memset of the same bytes, timed in
# the same run) and ratio = time / floor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
options=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
case "${1:-}" in
  --quick) options=(--benchmark_min_time=0.01); shift ;;
  -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
"$root/scripts/setup.sh" --test
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTIMOR_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantimor-bench
echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores" >&2
exec "$build/bench/vantimor-bench" "${options[@]}" "$@"
