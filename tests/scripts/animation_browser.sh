#!/usr/bin/env bash
# The runner's animated WebP files in Debian's chromium (tests/web/animation_test.mjs):
# the browser's decoder finds every frame with its duration and the last picture as captured;
# its WebM videos play to their end in a <video> element, with their length and frame count.
# Needs VANTIMOR_BUILD_DIR (a native build with vantimor-headless) and VANTIMOR_SOURCE_DIR.
# Without chromium or node it is skipped: exit status 77, which ctest reports as a skip.
set -euo pipefail
source_dir=${VANTIMOR_SOURCE_DIR:?VANTIMOR_SOURCE_DIR is not set}
build_dir=${VANTIMOR_BUILD_DIR:?VANTIMOR_BUILD_DIR is not set}
for tool in chromium node npm ffprobe; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup.sh --test installs it)"
    exit 77
  fi
done
headless=$build_dir/vantimor-headless
[[ -x "$headless" ]] || { echo "animation_browser: $headless is missing" >&2; exit 1; }
cd "$source_dir/tests/web"
# The driver at the version that the lock file names (installed again when it changed).
wanted=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
installed=$(node -p "require('./node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [[ "$installed" != "$wanted" ]]; then
  npm ci --no-audit --no-fund --prefer-offline
fi
VANTIMOR_HEADLESS=$headless CHROMIUM=$(command -v chromium) node --test animation_test.mjs
