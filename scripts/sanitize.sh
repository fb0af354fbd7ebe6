#!/usr/bin/env bash
# Builds vantimor with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-sanitize/ and runs every test under them (all but the browser test,
# which builds WebAssembly rather than native code), then each fuzz target
# briefly.
#   scripts/sanitize.sh                  the tests, then 20 s of each fuzz target
#   scripts/sanitize.sh --fuzz SECONDS   SECONDS of each fuzz target (0: none)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_seconds=20
case "${1:-}" in
  "") ;;
  --fuzz)
    [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "sanitize.sh: --fuzz needs a number of seconds" >&2; exit 2; }
    fuzz_seconds=$2 ;;
  -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "sanitize.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
jobs=$(nproc)

cd "$root"
echo "== sanitizer build and test (build-sanitize/)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"

if ((fuzz_seconds > 0)); then
  echo "== fuzz targets, ${fuzz_seconds} s each (build-fuzz/)"
  "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
