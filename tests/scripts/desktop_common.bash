# Shared by the desktop_*.sh tests (sourced, not run): an X server of the
# test's own (Xvfb), the vantimor window in it, keys typed with xdotool and
# screenshots taken with xwd.
set -euo pipefail
build=${VANTIMOR_BUILD_DIR:?set VANTIMOR_BUILD_DIR to the build directory}
vantimor="$build/vantimor"
headless="$build/vantimor-headless"
test_name=$(basename "$0" .sh)
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
vantimor_pid=""

fail() { echo "FAIL $test_name: $*"; exit 1; }

cleanup() {
  if [[ -n $vantimor_pid ]] && kill -0 "$vantimor_pid" 2>/dev/null; then kill -KILL "$vantimor_pid"; fi
  if [[ -n $wm_pid ]]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  if [[ -n ${DESKTOP_TEST_KEEP:-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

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

# An Xvfb on a free display number of its own choosing (-displayfd).
start_x() {
  Xvfb -displayfd 3 -screen 0 "${1:-1600x1200x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  [[ -s $work/display ]] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# start_window_manager: evilwm on the test's X server (full screen needs a
# window manager), once it has taken over the screen. Skips the test without it.
start_window_manager() {
  local tool i
  for tool in evilwm xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP $test_name: $tool is not installed"; exit 77; }
  done
  evilwm -fn fixed >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "evilwm did not start: $(cat "$work/wm.log")"
    sleep 0.1
  done
  fail "evilwm did not take over the screen"
}

# window_size: the vantimor window's size, "WIDTHxHEIGHT+X+Y".
window_size() {
  local WIDTH HEIGHT X Y WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "${WIDTH}x${HEIGHT}+$X+$Y"
}

# expect_window_size PATTERN: within 5 s the window's size matches PATTERN (as
# window_size gives it, a glob).
expect_window_size() {
  local i size
  for ((i = 0; i < 50; i++)); do
    size=$(window_size)
    # shellcheck disable=SC2053
    [[ $size == $1 ]] && return 0
    sleep 0.1
  done
  fail "the window is $size, wanted $1"
}

# start_vantimor [EXECUTABLE [ARGS...]]: starts vantimor, or another program of
# the desktop host, and waits for its window: sets vantimor_pid and wid.
# Neither input nor output is redirected (/dev/null is not), so keys come from
# the window and the fatal error report waits for one.
start_vantimor() {
  "${1:-$vantimor}" "${@:2}" </dev/null >/dev/null 2>"$work/stderr" &
  vantimor_pid=$!
  wid=$(timeout 10 xdotool search --sync --all --pid "$vantimor_pid" --name '^vantimor$' | head -n 1) ||
    fail "no vantimor window: $(cat "$work/stderr")"
  [[ -n $wid ]] || fail "no vantimor window"
  timeout 10 xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
}

# Waits for vantimor to end; fails unless its exit status is $1.
expect_exit() {
  local want=$1 status=0 i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$vantimor_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$vantimor_pid" 2>/dev/null && fail "vantimor did not end"
  wait "$vantimor_pid" || status=$?
  ((status == want)) || fail "exit status $status, wanted $want; stderr: $(cat "$work/stderr")"
  expect_nothing_left
  vantimor_pid=""
}

# No window of the ended vantimor is left (the X server may take a moment
# to see the connection close).
expect_nothing_left() {
  local i
  for ((i = 0; i < 20; i++)); do
    [[ -z $(xdotool search --name '^vantimor$' 2>/dev/null) ]] && return 0
    sleep 0.05
  done
  fail "a vantimor window is still there after the process ended"
}

# close_window: what a window manager's close button does (WM_DELETE_WINDOW).
close_window() { "$build/close-window" "$wid" || fail "close-window $wid failed"; }

# Skips the test when the helper that closes windows was not built (no Xlib).
need_close_window() {
  [[ -x $build/close-window ]] || { echo "SKIP $test_name: close-window was not built (no Xlib)"; exit 77; }
}

# wait_for_stderr TEXT: waits (up to 10 s) until vantimor has written TEXT on
# standard error.
wait_for_stderr() {
  local i
  for ((i = 0; i < 100; i++)); do
    grep -qF -- "$1" "$work/stderr" && return 0
    alive
    sleep 0.1
  done
  fail "no \"$1\" on standard error: $(cat "$work/stderr")"
}

alive() { kill -0 "$vantimor_pid" 2>/dev/null || fail "vantimor ended: $(cat "$work/stderr")"; }

# shot NAME: the window's picture as $work/NAME.png.
shot() {
  xwd -silent -id "$wid" >"$work/$1.xwd" || fail "xwd of the window failed"
  convert "$work/$1.xwd" "$work/$1.png"
  rm -f "$work/$1.xwd"
}

# differing A B: how many pixels differ between two pictures of one size.
differing() { compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# shot_after_change NAME PREVIOUS: waits (up to 5 s) for the window to differ
# from the picture PREVIOUS, then takes NAME.
shot_after_change() {
  local i
  for ((i = 0; i < 50; i++)); do
    shot "$1"
    (($(differing "$work/$1.png" "$work/$2.png") > 0)) && return 0
    sleep 0.1
  done
  fail "the window did not change from $2"
}

# monitor NAME WIDTH HEIGHT: the window's picture sampled back to the mode's
# own pixels (the middle of each, where the scaling does not blend).
monitor() { convert "$work/$1.png" -sample "${2}x${3}!" "$work/$1-mode.png"; }

# colours FILE: its colours, one "rrggbb" a line.
colours() {
  convert "$1" -depth 8 -format %c histogram:info:- | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' |
    tr 'A-F' 'a-f' | sort -u
}

# palette DIR SIZE: every colour of the captures of a mode (the pictures in DIR of its size).
palette() {
  local dir=$1 size=$2 f
  for f in "$dir"/*.png; do
    if [[ $(identify -format %wx%h "$f") == "$size" ]]; then colours "$f"; fi
  done | sort -u
}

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

# expect_menu SHOT REF [WHAT]: within 5 s the window shows the headless picture
# REF as the window scales it (at most 0.01 % of the pixels off).
expect_menu() {
  local i n=0 w h
  for ((i = 0; i < 50; i++)); do
    shot "$1"
    like_window "$2" "$1"
    n=$(differing "$work/$1.png" "$work/ref-$2-window.png")
    read -r w h <<<"$(identify -format '%w %h' "$work/$1.png")"
    ((n * 10000 <= w * h)) && return 0
    sleep 0.1
  done
  fail "${3:-the window ($1) does not show the menu of $2}: $n pixels differ"
}
