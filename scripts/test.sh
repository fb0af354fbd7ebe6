#!/usr/bin/env bash
# Builds vantimor with its tests (installing what they need on Debian) and runs every test.
#   scripts/test.sh            the normal build's tests, then the sanitizer build's
#   scripts/test.sh --quick    the normal build's tests only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "test.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
jobs=$(nproc)

"$root/scripts/setup.sh" --test

echo "== build and test (build/)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

if ((quick == 0)) && [[ -x "$root/scripts/sanitize.sh" ]]; then
  "$root/scripts/sanitize.sh"
fi
