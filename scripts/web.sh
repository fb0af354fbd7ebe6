#!/usr/bin/env bash
# Builds vantimor's web page (WebAssembly, with Debian's emscripten) into build-web/site/ and
# serves that folder, and only that, on 127.0.0.1.
#   scripts/web.sh                build, then serve and print the URL (Ctrl+C stops)
#   scripts/web.sh --port N       serve on port N (default 8000)
#   scripts/web.sh --build-only   build only
# VANTIMOR_WEB_BUILD_DIR puts the page elsewhere; VANTIMOR_FONTGEN and VANTIMOR_ICONGEN
# name a fontgen and an icongen already built for this machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${VANTIMOR_WEB_BUILD_DIR:-$root/build-web}
serve=1
port=8000
while (($#)); do
  case "$1" in
    --build-only) serve=0 ;;
    --port)
      [[ ${2:-} =~ ^[0-9]{1,5}$ ]] && ((10#$2 <= 65535)) ||
        { echo "web.sh: --port needs a number from 0 to 65535" >&2; exit 2; }
      port=$((10#$2)); shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done
jobs=$(nproc)

if ! command -v emcc >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1 ||
  ! command -v terser >/dev/null 2>&1; then
  "$root/scripts/setup.sh" --test
else
  "$root/scripts/setup.sh"
fi

# The font tables and the icons are made at build time by tools that run here, not in
# the browser.
fontgen=${VANTIMOR_FONTGEN:-}
icongen=${VANTIMOR_ICONGEN:-}
if [[ -z "$fontgen" || -z "$icongen" ]]; then
  echo "== native fontgen and icongen ($out/native)"
  cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DVANTIMOR_BENCHMARKS=OFF >/dev/null
  cmake --build "$out/native" -j"$jobs" --target fontgen icongen
  fontgen=${fontgen:-$out/native/fontgen}
  icongen=${icongen:-$out/native/packaging/icongen}
fi

# The build does not see a change of an outside fontgen: make it generate the tables again.
if [[ "$fontgen" -nt "$out/generated/font_data.cpp" ]]; then
  rm -f "$out/generated/font_data.cpp"
fi

echo "== web page ($out)"
# Built for size: a first visit loads all of the WebAssembly, and -Os makes it 6 KB
# smaller gzipped than -O3 at the same CPU in the browser (BENCHMARKS.md).
# emcmake's own emulator setting carries a flag that Node 20 refuses.
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=MinSizeRel -DVANTIMOR_FONTGEN="$fontgen" \
  -DVANTIMOR_ICONGEN="$icongen" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
cmake --build "$out" -j"$jobs" --target vantimor-web-page

# The page's own files, apart from the build's.
site=$out/site
for f in vantimor.wasm vantimor.js; do
  printf '%-14s %8d bytes, %8d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9c "$site/$f" | wc -c)"
done

((serve)) || exit 0
exec node "$root/web/serve.mjs" "$site" "$port"
