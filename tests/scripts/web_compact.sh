#!/usr/bin/env bash
# The web page's module compactor (web/compact.cjs), on its table of cases.
# Without node or Debian's acorn it is skipped: exit status 77.
set -euo pipefail
source_dir=${VANTIMOR_SOURCE_DIR:?VANTIMOR_SOURCE_DIR is not set}
command -v node >/dev/null 2>&1 || { echo "SKIP: node is not installed (scripts/setup.sh --test installs it)"; exit 77; }
export NODE_PATH=/usr/share/nodejs
node -e "require.resolve('acorn')" 2>/dev/null || { echo "SKIP: acorn is not installed (scripts/setup.sh --test installs emscripten)"; exit 77; }
exec node --test "$source_dir/tests/web/compact_test.mjs"
