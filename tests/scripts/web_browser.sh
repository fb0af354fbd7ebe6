#!/usr/bin/env bash
# The web page in a real browser: builds it (scripts/web.sh --build-only, into the native
# build's web-page/), then checks it in Debian's chromium against the headless runner's
# pictures (tests/web/browser_test.mjs and tests/web/page_*_test.mjs).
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

# The page is built inside the native build, so that test runs of other builds leave it alone.
export VANTIMOR_WEB_BUILD_DIR=${VANTIMOR_WEB_BUILD_DIR:-$build_dir/web-page}
[[ -x "$build_dir/fontgen" ]] && export VANTIMOR_FONTGEN=$build_dir/fontgen
[[ -x "$build_dir/packaging/icongen" ]] && export VANTIMOR_ICONGEN=$build_dir/packaging/icongen
"$source_dir/scripts/web.sh" --build-only
# The test's own page: a program that fails at once.
cmake --build "$VANTIMOR_WEB_BUILD_DIR" -j"$(nproc)" --target vantimor-web-faulting-page

# The folder served holds the page's files and nothing of the build or of the tests.
site=$VANTIMOR_WEB_BUILD_DIR/site
for f in CMakeCache.txt compile_commands.json Makefile build.ninja native generated test-pages faulting; do
  [[ ! -e $site/$f ]] || { echo "web_browser: the page's folder holds the build's $f" >&2; exit 1; }
done
for f in index.html vantimor.js vantimor.wasm page.mjs; do
  [[ -f $site/$f ]] || { echo "web_browser: the page's folder has no $f" >&2; exit 1; }
done

cd "$source_dir/tests/web"
# The driver at the version that the lock file names (installed again when it changed).
wanted=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
installed=$(node -p "require('./node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [[ "$installed" != "$wanted" ]]; then
  npm ci --no-audit --no-fund --prefer-offline
fi
export VANTIMOR_WEB_DIR=$VANTIMOR_WEB_BUILD_DIR/site VANTIMOR_WEB_TEST_PAGES=$VANTIMOR_WEB_BUILD_DIR/test-pages \
  VANTIMOR_HEADLESS=$headless VANTIMOR_SHARP_SCALE=$build_dir/sharp-scale CHROMIUM=$(command -v chromium)
# Every file of the page's tests, one after another (each starts its own browser); all run
# even when one fails.
failed=()
for test_file in browser_test.mjs page_*_test.mjs; do
  [[ -f $test_file ]] || continue
  node "$test_file" || failed+=("$test_file")
done
if (( ${#failed[@]} )); then
  echo "web_browser: failed: ${failed[*]}" >&2
  exit 1
fi
