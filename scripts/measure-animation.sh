#!/usr/bin/env bash
# Measures vantimor-headless run --animation: mode 12 turning for a length of
# virtual time, run without an animation, then writing an animated WebP and a
# GIF; for each the wall-clock time (and its ratio to the plain run), the CPU
# time, the peak memory and the file's size, and the same at a tenth of the
# length, to show that the memory does not grow with the run.
#   scripts/measure-animation.sh [--build DIR] [--seconds N] [--height N]
#     --build DIR   where vantimor-headless was built (default: build)
#     --seconds N   virtual seconds of mode 12 (default 600)
#     --height N    the animation's height (default 480)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
seconds=600
height=480
usage() { sed -n '7,10p' "$0" | sed 's/^# \{0,1\}//'; }
while (($#)); do
  case $1 in
    --build) build=${2:?--build needs a directory}; shift 2 ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --height) height=${2:?--height needs a number}; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure-animation.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[[ $seconds =~ ^[1-9][0-9]*$ && $height =~ ^[1-9][0-9]*$ ]] || {
  echo "measure-animation.sh: --seconds and --height take whole numbers from 1" >&2; exit 2; }
headless="$build/vantimor-headless"
[[ -x $headless ]] || { echo "measure-animation.sh: no $headless (build it, or give --build)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "measure-animation.sh: needs /usr/bin/time (package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0.1 7\n' >"$work/keys"

# measure NAME UNTIL [OPTIONS...]: "wall cpu peak_kb" of one run.
measure() {
  local name=$1 until=$2
  shift 2
  /usr/bin/time -f '%e %U %S %M' -o "$work/$name.time" \
    "$headless" run --keys "$work/keys" --until "$until" "$@" >/dev/null
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$work/$name.time"
}

echo "mode 12 for $seconds s of virtual time, animation height $height, $(nproc) cores," \
  "load $(cut -d' ' -f1 /proc/loadavg)"
read -r plain_wall plain_cpu plain_kb <<<"$(measure plain "$seconds")"
printf '%-6s %8s s wall %8s s CPU %8s MB peak\n' plain "$plain_wall" "$plain_cpu" "$((plain_kb / 1024))"
tenth=$(((seconds + 9) / 10))
for format in webp gif; do
  read -r wall cpu kb <<<"$(measure "$format" "$seconds" --animation "$work/run.$format" --animation-height "$height")"
  size=$(stat -c %s "$work/run.$format")
  read -r _ _ short_kb <<<"$(measure "$format-short" "$tenth" --animation "$work/short.$format" \
    --animation-height "$height")"
  awk -v f="$format" -v w="$wall" -v c="$cpu" -v k="$kb" -v s="$size" -v p="$plain_wall" -v sk="$short_kb" \
    -v t="$tenth" 'BEGIN {
      printf "%-6s %8s s wall %8s s CPU %8d MB peak (%d MB for %d s)  %.1f x the plain run, file %.1f MB\n",
        f, w, c, k / 1024, sk / 1024, t, (p > 0 ? w / p : 0), s / 1048576 }'
done
