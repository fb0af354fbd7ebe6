#!/usr/bin/env bash
# One version: both programs answer --version with the project's version, in
# the same form ("NAME VERSION"), with nothing else to say.
set -euo pipefail
build=${VANTIMOR_BUILD_DIR:?set VANTIMOR_BUILD_DIR to the build directory}
fail() { echo "FAIL version: $*"; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "no project version in $build/CMakeCache.txt"
for program in vantimor vantimor-headless; do
  [[ -x $build/$program ]] || fail "no $build/$program"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$build/$program" --version 2>&1) || fail "$program --version failed: $out"
  [[ $out == "$program $version" ]] || fail "$program --version says '$out', wanted '$program $version'"
done
echo "PASS version"
