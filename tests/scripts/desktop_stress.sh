#!/usr/bin/env bash
# The window under stress while the cube turns in mode 12: a storm of
# resizes (down to a single pixel, far too wide, far too tall), hidden and
# shown again (what a window manager does on minimising and restoring; there
# is none under a bare Xvfb, so the window is unmapped and mapped), focus
# taken away and given back, the process stopped for a while, Alt+Enter
# twice. Afterwards the picture is the 4:3 monitor,
# letterboxed, the cube still turns, keys still reach the program, and it
# ends with status 0.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools

headless_capture mode12 3 "0.2 7"
headless_capture menu_back 1 "0.2 7" "0.5 enter"
for f in "$work"/ref-mode12/*.png; do
  [[ $(identify -format %wx%h "$f") == 640x480 ]] && colours "$f"
done | sort -u >"$work/mode12.colours"

# expect_cube SHOT: the mode-12 picture sampled from SHOT has a cube, in the
# mode's colours only.
expect_cube() {
  monitor "$1" 640 480
  colours "$work/$1-mode.png" >"$work/$1.colours"
  local strange
  strange=$(comm -23 "$work/$1.colours" "$work/mode12.colours" | tr '\n' ' ')
  [[ -z $strange ]] || fail "$1 shows colours the mode's pictures never have: $strange"
  (($(wc -l <"$work/$1.colours") >= 2)) || fail "$1 shows no cube"
}

# expect_turning SHOT: a picture a little later differs.
expect_turning() {
  sleep 0.4
  shot "$1-later"
  (($(differing "$work/$1.png" "$work/$1-later.png") > 0)) || fail "$1: the cube does not turn"
}

# resize W H: the window gets that size (no window manager to refuse it).
resize() { timeout 5 xdotool windowsize --sync "$wid" "$1" "$2" || fail "cannot resize to $1 x $2"; }

start_x
export VANTIMOR_TIMING_LOG="$work/timing.log"
start_vantimor
shot menu
xdotool type 7
shot_after_change cube menu

# The storm: sizes one after another without waiting for any.
for ((round = 0; round < 4; round++)); do
  for size in "1 1" "2000 300" "300 1100" "641 481" "1280 960" "17 13" "999 1" "1 777" "1600 1200" "640 480"; do
    # shellcheck disable=SC2086
    xdotool windowsize "$wid" $size
  done
done
alive

# Letterboxed at 1600 x 960: black bars of 160 pixels left and right (the
# monitor is twice 640 x 480, so that sampling it back finds the mode's pixels).
timeout 5 xdotool windowmove --sync "$wid" 0 0 || fail "cannot move the window"
resize 1600 960
sleep 0.3
shot wide
[[ $(identify -format %wx%h "$work/wide.png") == 1600x960 ]] || fail "the window is not 1600 x 960"
for bar in "160x960+0+0" "160x960+1440+0"; do
  bar_colours=$(convert "$work/wide.png" -crop "$bar" +repage -format %c histogram:info:- |
    grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' ')
  [[ $bar_colours == "#000000 " ]] || fail "the bar $bar is not plain black: $bar_colours"
done

# The monitor of the letterboxed window: it has the cube and it turns.
crop_monitor() { convert "$work/$1.png" -crop 1280x960+160+0 +repage "$work/$1-monitor.png"; }
crop_monitor wide
expect_cube wide-monitor
sleep 0.4
shot wide-later
crop_monitor wide-later
(($(differing "$work/wide-monitor.png" "$work/wide-later-monitor.png") > 0)) || fail "wide: the cube does not turn"

# Hidden and shown again, focus away and back.
timeout 5 xdotool windowunmap --sync "$wid" || fail "cannot hide the window"
sleep 0.3
alive
timeout 5 xdotool windowmap --sync "$wid" || fail "cannot show the window again"
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
timeout 5 xdotool windowfocus --sync "$root" || fail "cannot focus the root window"
sleep 0.2
timeout 5 xdotool windowfocus --sync "$wid" || fail "cannot focus the window again"

# Stopped for half a second (a busy machine, a debugger): the retraces it
# missed are not made up for in a burst afterwards.
kill -STOP "$vantimor_pid"
sleep 0.5
kill -CONT "$vantimor_pid"

# Alt+Enter toggles fullscreen (which needs a window manager to show) and is
# not the program's Enter: the cube stays.
xdotool key alt+Return
sleep 0.1
xdotool key alt+Return

resize 1280 960
sleep 0.3
shot after
[[ $(identify -format %wx%h "$work/after.png") == 1280x960 ]] || fail "the window is not 1280 x 960"
expect_cube after
expect_turning after

xdotool key Return
expect_menu menu_back menu_back "Enter did not bring the menu back"
xdotool key Escape
expect_exit 0

# After the stop (the one gap of over 0.4 s between retraces), the next 0.1 s
# has the retraces of 0.1 s at 59.94 Hz (6), not the 30 that were missed.
after_stop=$(awk '$1 == "retrace" {
    if (last && $2 - last > 0.4) resumed = $2
    if (resumed && $2 - resumed < 0.1) n++
    last = $2
  } END {print resumed ? n : -1}' "$work/timing.log")
((after_stop >= 0)) || fail "no stop shows in the retraces"
((after_stop <= 8)) || fail "$after_stop retraces in the 0.1 s after the stop: a burst"
echo "PASS $test_name"
