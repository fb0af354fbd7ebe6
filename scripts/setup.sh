#!/usr/bin/env bash
# Installs the Debian packages that vantimor needs.
#   scripts/setup.sh             what building and running the demo needs
#   scripts/setup.sh --package   that, plus what making and checking the Debian package needs
#   scripts/setup.sh --test      that, plus what the tests, benchmarks and web build need
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  nlohmann-json3-dev libcli11-dev
  fonts-pc libfreetype-dev       # the PC's ROM fonts, rasterised at build time
  libwebp-dev libgif-dev         # animated pictures (WebP, GIF)
  libvpx-dev libwebm-dev         # video (VP9 in WebM)
  libtomlplusplus-dev            # the window's settings file
)
package_packages=(
  dpkg-dev lintian desktop-file-utils appstream man-db   # the package and its metadata
)
test_packages=(
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev       # sanitizers and libFuzzer
  xvfb xdotool x11-apps imagemagick   # the real-window test
  evilwm x11-utils               # a window manager under Xvfb (for full screen), xprop
  openbox                        # a window manager that keeps frames and places windows
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils  # two monitors of one screen (xrandr)
  webp                           # webpinfo, to look into the animations
  ffmpeg                         # ffprobe, to look into the videos
  emscripten chromium            # the web build and its browser test
  terser                         # the web build's minified loader
  stress-ng                      # the test suite run with every core busy
  time                           # the replay's peak memory (scripts/measure-replay.sh)
)

case "${1:-}" in
  "") wanted=("${build_packages[@]}") ;;
  --package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  --test)
    wanted=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}")
    # npm fetches the browser test's driver; a Node.js from outside Debian brings its own.
    command -v npm >/dev/null 2>&1 || wanted+=(npm) ;;
  -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "setup.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac

if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup.sh: this system has no apt-get; install these packages (or their equivalents) by hand:" >&2
  printf '  %s\n' "${wanted[@]}" >&2
  exit 1
fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "setup.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
