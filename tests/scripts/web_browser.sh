#!/usr/bin/env bash
# The web page in a real browser: builds it (scripts/web.sh --build-only), then checks it
# in Debian's chromium against the headless runner's pictures (tests/web/browser_test.mjs).
# Needs VANTIMOR_BUILD_DIR (a native build with vantimor-headless) and VANTIMOR_SOURCE_DIR.
# Without the web tools it is skipped: exit status 77, which ctest reports as a skip.
set -euo pipefail
source_dir=${VANTIMOR_SOURCE_DIR:?VANTIMOR_SOURCE_DIR is not set}
build_dir=${VANTIMOR_BUILD_DIR:?VANTIMOR_BUILD_DIR is not set}

for tool in chromium emcc node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup.sh --test installs it)"
    exit 77
  fi
done
headless=$build_dir/vantimor-headless
[[ -x "$headless" ]] || { echo "web_browser: $headless is missing" >&2; exit 1; }

export VANTIMOR_WEB_BUILD_DIR=${VANTIMOR_WEB_BUILD_DIR:-$source_dir/build-web}
[[ -x "$build_dir/fontgen" ]] && export VANTIMOR_FONTGEN=$build_dir/fontgen
"$source_dir/scripts/web.sh" --build-only
# The test's own page: a program that fails at once.
cmake --build "$VANTIMOR_WEB_BUILD_DIR" -j"$(nproc)" --target vantimor-web-faulting

cd "$source_dir/tests/web"
if [[ ! -d node_modules/playwright-core ]]; then
  npm ci --no-audit --no-fund --prefer-offline
fi
VANTIMOR_WEB_DIR=$VANTIMOR_WEB_BUILD_DIR VANTIMOR_HEADLESS=$headless \
  CHROMIUM=$(command -v chromium) node browser_test.mjs
