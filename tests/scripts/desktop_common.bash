# Shared by the desktop_*.sh tests (sourced, not run): an X server of the
# test's own (Xvfb), the vantimor window in it, keys typed with xdotool and
# screenshots taken with xwd.
#
# Nothing here waits a fixed time for something to happen: each wait polls
# for the state it needs and fails, naming it, only after `patience` seconds,
# so that a slow, loaded or 2-core machine gives the same verdict as a fast one.
set -euo pipefail
build=${VANTIMOR_BUILD_DIR:?set VANTIMOR_BUILD_DIR to the build directory}
vantimor="$build/vantimor"
headless="$build/vantimor-headless"
test_name=$(basename "$0" .sh)
work=$(mktemp -d)
# The window reads and writes its settings file there: a test of its own,
# never the user's settings nor another test's.
export XDG_CONFIG_HOME=$work/config
# In a UTF-8 locale the window's WM_NAME is of the locale's own type, which
# xdotool cannot match by name: the tests that find the window by its title
# run in the C locale, whatever the user's.
export LC_ALL=C
xvfb_pid=""
wm_pid=""
vantimor_pid=""
patience=60

fail() { echo "FAIL $test_name: $*"; exit 1; }

cleanup() {
  if [[ -n $vantimor_pid ]] && kill -0 "$vantimor_pid" 2>/dev/null; then kill -KILL "$vantimor_pid"; fi
  if [[ -n $wm_pid ]]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if [[ -n ${DESKTOP_TEST_KEEP:-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# within WHAT COMMAND...: runs COMMAND again and again until it succeeds; after
# `patience` seconds the test fails with WHAT and the last complaint that
# COMMAND left in `why`.
why=""
within() {
  local what=$1 deadline=$((SECONDS + patience))
  shift
  why=""
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what (waited $patience s)${why:+: $why}"
    sleep 0.05
  done
}

# Skips the test (exit 77, a skip for ctest) when the X tools are missing; fails when the rest is.
need_x_tools() {
  local tool
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP $test_name: $tool is not installed"; exit 77; }
  done
  for tool in xwd convert compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (x11-apps, imagemagick)"
  done
  [[ -x $vantimor ]] || fail "no $vantimor: build the target vantimor"
}

xvfb_ready() {
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  [[ -s $work/display ]]
}

# An Xvfb on a free display number of its own choosing (-displayfd). Without
# -noreset, a server started among many others at once now and then refused
# its first client (one start in ten, with 80 together).
# start_x [SCREEN [XVFB ARGUMENTS...]]: more arguments add screens (-screen 1 ...).
start_x() {
  Xvfb -displayfd 3 -screen 0 "${1:-1600x1200x24}" "${@:2}" -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  within "Xvfb gave no display number" xvfb_ready
  export DISPLAY=":$(head -n 1 "$work/display")"
}

wm_ready() {
  kill -0 "$wm_pid" 2>/dev/null || fail "the window manager did not start: $(cat "$work/wm.log")"
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# start_window_manager [openbox]: evilwm (or openbox) on the test's X server
# (full screen needs a window manager), once it has taken over the screen.
# Skips the test without it.
start_window_manager() {
  local tool wm=${1:-evilwm}
  for tool in "$wm" xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP $test_name: $tool is not installed"; exit 77; }
  done
  if [[ $wm == openbox ]]; then
    openbox >"$work/wm.log" 2>&1 &
  else
    evilwm -fn fixed >"$work/wm.log" 2>&1 &
  fi
  wm_pid=$!
  within "$wm did not take over the screen" wm_ready
}

# window_size: the vantimor window's size, "WIDTHxHEIGHT+X+Y".
window_size() {
  local WIDTH HEIGHT X Y WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "${WIDTH}x${HEIGHT}+$X+$Y"
}

# size_is PATTERN: the window's size matches PATTERN (a glob); with "not",
# it does not.
size_is() {
  local size
  size=$(window_size)
  why="the window is $size"
  # shellcheck disable=SC2053
  if [[ $1 == not ]]; then [[ $size != $2 ]]; else [[ $size == $1 ]]; fi
}

# expect_window_size PATTERN: the window's size comes to match PATTERN (as
# window_size gives it, a glob).
expect_window_size() { within "the window's size does not come to $1" size_is "$1"; }

# start_vantimor [EXECUTABLE [ARGS...]]: starts vantimor, or another program of
# the desktop host, and waits for its window: sets vantimor_pid and wid.
# Neither input nor output is redirected (/dev/null is not), so keys come from
# the window and the fatal error report waits for one. Only a mapped window
# counts: one that is not yet (or never) shown takes no focus.
start_vantimor() {
  "${1:-$vantimor}" "${@:2}" </dev/null >/dev/null 2>"$work/stderr" &
  vantimor_pid=$!
  wid=$(timeout "$patience" xdotool search --sync --onlyvisible --all --pid "$vantimor_pid" --name '^vantimor$' | head -n 1) ||
    fail "no vantimor window within $patience s: $(cat "$work/stderr")"
  [[ -n $wid ]] || fail "no vantimor window"
  within "cannot focus the window" focus_window
}

# focus_window: gives the window the focus; refused while a window manager has
# not yet mapped it, so it is asked again.
focus_window() { timeout 10 xdotool windowfocus --sync "$wid" 2>/dev/null; }

ended() { ! kill -0 "$vantimor_pid" 2>/dev/null; }

# Waits for vantimor to end; fails unless its exit status is $1.
expect_exit() {
  local want=$1 status=0
  within "vantimor did not end" ended
  wait "$vantimor_pid" || status=$?
  ((status == want)) || fail "exit status $status, wanted $want; stderr: $(cat "$work/stderr")"
  expect_nothing_left
  vantimor_pid=""
}

no_window_left() { [[ -z $(xdotool search --name '^vantimor$' 2>/dev/null) ]]; }

# No window of the ended vantimor is left (the X server may take a moment
# to see the connection close).
expect_nothing_left() { within "a vantimor window is still there after the process ended" no_window_left; }

# close_window: what a window manager's close button does (WM_DELETE_WINDOW).
close_window() { "$build/close-window" "$wid" || fail "close-window $wid failed"; }

# Skips the test when the helper that closes windows was not built (no Xlib).
need_close_window() {
  [[ -x $build/close-window ]] || { echo "SKIP $test_name: close-window was not built (no Xlib)"; exit 77; }
}

on_stderr() {
  alive
  why="standard error: $(cat "$work/stderr")"
  grep -qF -- "$1" "$work/stderr"
}

# wait_for_stderr TEXT: waits until vantimor has written TEXT on standard error.
wait_for_stderr() { within "no \"$1\" on standard error" on_stderr "$1"; }

alive() { kill -0 "$vantimor_pid" 2>/dev/null || fail "vantimor ended: $(cat "$work/stderr")"; }

# shot NAME: the window's picture as $work/NAME.png.
shot() {
  xwd -silent -id "$wid" >"$work/$1.xwd" || fail "xwd of the window failed"
  convert "$work/$1.xwd" "$work/$1.png"
  rm -f "$work/$1.xwd"
}

# differing A B [FUZZ]: how many pixels differ between two pictures of one
# size, by more than FUZZ (default 6 %), as a whole number (compare writes
# large counts as 1.2288e+06); a billion when compare gives no count.
differing() {
  local count
  count=$(compare -metric AE -fuzz "${3:-6%}" "$1" "$2" null: 2>&1) || true
  [[ $count =~ ^[0-9.e+]+$ ]] || count=1e9
  awk -v n="$count" 'BEGIN { printf "%d\n", n }'
}

changed_from() {
  shot "$1"
  (($(differing "$work/$1.png" "$work/$2.png") > 0))
}

# shot_after_change NAME PREVIOUS: waits for the window to differ from the
# picture PREVIOUS, then takes NAME.
shot_after_change() { within "the window did not change from $2" changed_from "$1" "$2"; }

# Fails when ffprobe (scripts/setup.sh --test: ffmpeg) is missing: F10 records WebM.
need_ffprobe() { command -v ffprobe >/dev/null || fail "ffprobe is not installed (ffmpeg)"; }

# sound_recording FILE [FRAMES]: FILE is a VP9 video of 640 x 480, as F10
# records by default, of at least FRAMES frames (default 1), as ffprobe reads it.
sound_recording() {
  local seen frames
  seen=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height \
    -of default=noprint_wrappers=1:nokey=1 "$1" | tr '\n' ' ') || true
  why="ffprobe sees '$seen' in $(basename "$1")"
  [[ $seen == "vp9 640 480 " ]] || return 1
  frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames \
    -of default=noprint_wrappers=1:nokey=1 "$1") || true
  why="$(basename "$1") has ${frames:-no} frames"
  [[ $frames =~ ^[0-9]+$ ]] && ((frames >= ${2:-1}))
}

# above_notices NAME: the shot's top three quarters, as NAME-above.png: the
# window's notices lie over the monitor's foot, below them.
above_notices() { convert "$work/$1.png" -gravity North -crop 100%x75%+0+0 +repage "$work/$1-above.png"; }

changed_above_notices() {
  shot "$1"
  above_notices "$1"
  above_notices "$2"
  (($(differing "$work/$1-above.png" "$work/$2-above.png") > 0))
}

# shot_after_change_above_notices NAME PREVIOUS: as shot_after_change, but only a
# change of the program's picture counts, not a notice coming or going.
shot_after_change_above_notices() {
  within "the window did not change from $2 above its notices" changed_above_notices "$1" "$2"
}

# monitor NAME WIDTH HEIGHT: the window's picture sampled back to the mode's
# own pixels (the middle of each, where the scaling does not blend).
monitor() { convert "$work/$1.png" -sample "${2}x${3}!" "$work/$1-mode.png"; }

# colours FILE: its colours, one "rrggbb" a line.
colours() {
  convert "$1" -depth 8 -format %c histogram:info:- | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' |
    tr 'A-F' 'a-f' | sort -u
}

# The PC's sixteen colours, attribute 0 to 15.
pc_colours=(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
            555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff)

# cube_colours MODE: every colour that the turning cube's pictures in the
# graphics mode MODE can show, at any angle, level and fill style, one
# "rrggbb" a line. What the program draws in: black, the outline in the
# mode's highest colour, each face's colour (1 to 3 in mode 1, 9 to 14 with 16
# colours) and, in the 16-colour modes, a dithered face's edges in its
# colour's low three bits (1 to 6); the dither's unlit pixels are attribute 8,
# which the mode's set-up makes black.
cube_colours() {
  local a
  case $1 in
    1) printf '%s\n' 000000 55ffff ff55ff ffffff ;;
    2 | 11) printf '%s\n' 000000 ffffff ;;
    7 | 8 | 9 | 12) for a in 0 1 2 3 4 5 6 9 10 11 12 13 14 15; do echo "${pc_colours[a]}"; done ;;
    *) fail "cube_colours: no graphics mode $1" ;;
  esac | sort -u
}

# lit SHOT: how many pixels of SHOT's mode picture (see monitor) are not black.
lit() { convert "$work/$1-mode.png" -fill black -fuzz 1% -opaque black -format %c histogram:info:- |
  awk '!/#000000/ {n += $1} END {print n + 0}'; }

# cube_shown SHOT WIDTH HEIGHT: the window's picture SHOT, sampled back to the
# mode's WIDTH x HEIGHT, has more on its black than a stray pixel (such as the
# mode set-up's colour probe, which the first frame shows for a retrace).
cube_shown() {
  monitor "$1" "$2" "$3"
  colours "$work/$1-mode.png" >"$work/$1.colours"
  local n
  n=$(lit "$1")
  why="$1 shows no cube: $n pixels lit"
  ((n >= 64))
}

# expect_cube SHOT WIDTH HEIGHT MODE [take]: the window shows a cube, in the
# colours that MODE can show and on black (the bottom-left corner, where the
# cube never reaches). With "take", waits for a shot named SHOT that shows a
# cube; the first such shot must then be right.
expect_cube() {
  local name=$1 w=$2 h=$3 mode=$4 take=${5:-}
  if [[ -n $take ]]; then
    within "no cube in the window ($name)" take_cube "$name" "$w" "$h"
  else
    cube_shown "$name" "$w" "$h" || fail "$why"
  fi
  local strange corner
  strange=$(comm -23 "$work/$name.colours" <(cube_colours "$mode") | tr '\n' ' ')
  [[ -z $strange ]] || fail "$name shows colours that mode $mode never shows: $strange"
  corner=$(convert "$work/$name-mode.png" -crop "1x1+0+$((h - 1))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | tail -n 1)
  [[ $corner == "#000000" ]] || fail "$name: the background is $corner, not black"
}
take_cube() { shot "$1" && cube_shown "$@"; }

# expect_turning SHOT: the window comes to differ from SHOT.
expect_turning() { within "$1: the cube does not turn" changed_from "$1-later" "$1"; }

# headless_capture NAME UNTIL KEYS...: the last capture of a headless run of
# the demo with those key lines, as $work/ref-NAME.png; all of them in
# $work/ref-NAME/.
headless_capture() {
  local name=ref-$1 until=$2
  shift 2
  printf '%s\n' "$@" >"$work/$name.keys"
  "$headless" run --keys "$work/$name.keys" --until "$until" --frames "$work/$name" >/dev/null ||
    fail "vantimor-headless run for $name failed"
  cp "$work/$name/$(ls "$work/$name" | sort | tail -n 1)" "$work/$name.png"
}

# like_window REF SHOT: the headless picture ref-REF scaled as the window scales
# it to SHOT's size (a 4:3 window without bars), as ref-REF-window.png: each
# pixel repeated to a whole multiple, then blended linearly.
like_window() {
  local w h rw rh
  read -r w h <<<"$(identify -format '%w %h' "$work/$2.png")"
  read -r rw rh <<<"$(identify -format '%w %h' "$work/ref-$1.png")"
  convert "$work/ref-$1.png" -sample "$((rw * (w / rw > 0 ? w / rw : 1)))x$((rh * (h / rh > 0 ? h / rh : 1)))!" \
    -filter Triangle -resize "${w}x${h}!" "$work/ref-$1-window.png"
}

shows_menu() {
  shot "$1"
  like_window "$2" "$1"
  local n w h
  n=$(differing "$work/$1.png" "$work/ref-$2-window.png")
  read -r w h <<<"$(identify -format '%w %h' "$work/$1.png")"
  why="$n pixels differ"
  ((n * 10000 <= w * h))
}

# expect_menu SHOT REF [WHAT]: the window comes to show the headless picture
# REF as the window scales it (at most 0.01 % of the pixels off).
expect_menu() { within "${3:-the window ($1) does not show the menu of $2}" shows_menu "$1" "$2"; }
