#!/usr/bin/env bash
# Builds vantimor (installing what it needs on Debian) and runs the demo.
#   scripts/run.sh [ARGS...]     ARGS go to build/vantimor (try --help)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target vantimor vantimor-headless
exec "$root/build/vantimor" "$@"
