#!/usr/bin/env bash
# The window under a virtual X server, driven by keys typed into it: the menu,
# "x", mode 12 ("7") with a fill style ("f") and a zoom ("+"), Enter back to
# the menu, mode 7 ("3"), Space back, Esc to quit. (Esc in the animation would
# end the program at once: the menu acts on the key that ended the animation.)
# The screenshots show the menu as the headless runner draws it and the
# turning cube in the mode's colours, and the process ends with status 0.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools

# The headless runner's pictures of the same states.
headless_capture menu 0.5
headless_capture menu_x 0.5 "0.1 x"
headless_capture mode12 3 "0.1 x" "0.2 7"
headless_capture mode12_outline 3 "0.1 x" "0.2 7" "0.3 f"
headless_capture menu_back 1 "0.1 x" "0.2 7" "0.3 f" "0.4 +" "0.5 enter"
headless_capture mode7 3 "0.1 x" "0.2 7" "0.3 f" "0.4 +" "0.5 enter" "0.6 3"

palette "$work/ref-mode12" 640x480 >"$work/mode12.colours"
palette "$work/ref-mode7" 320x200 >"$work/mode7.colours"

# expect_cube SHOT WIDTH HEIGHT COLOURS: the window shows a picture of the mode
# with a cube on it, in no colour that the mode's headless pictures lack.
expect_cube() {
  local name=$1 w=$2 h=$3 list=$4
  monitor "$name" "$w" "$h"
  colours "$work/$name-mode.png" >"$work/$name.colours"
  local strange
  strange=$(comm -23 "$work/$name.colours" "$list" | tr '\n' ' ')
  [[ -z $strange ]] || fail "$name shows colours the mode's pictures never have: $strange"
  (($(wc -l <"$work/$name.colours") >= 2)) || fail "$name shows no cube: $(cat "$work/$name.colours")"
}

# lit SHOT: how many of the mode's pixels are not black.
lit() { convert "$work/$1-mode.png" -fill black -fuzz 1% -opaque black -format %c histogram:info:- |
  awk '!/#000000/ {n += $1} END {print n + 0}'; }

# turning SHOT WIDTH HEIGHT: two pictures a little apart differ.
expect_turning() {
  sleep 0.4
  shot "$1-later"
  (($(differing "$work/$1.png" "$work/$1-later.png") > 0)) || fail "$1: the cube does not turn"
}

start_x
start_vantimor
expect_menu menu menu

xdotool type x
expect_menu menu_x menu_x

xdotool type 7
shot_after_change cube menu_x
sleep 0.3
shot cube
expect_cube cube 640 480 "$work/mode12.colours"
expect_turning cube
solid=$(lit cube)

xdotool type f  # outlines: far fewer pixels lit
for ((i = 0; i < 50; i++)); do
  shot outline
  monitor outline 640 480
  (($(lit outline) * 5 < solid)) && break
  sleep 0.1
done
(($(lit outline) * 5 < solid)) || fail "f did not change the fill style ($(lit outline) of $solid pixels lit)"
expect_cube outline 640 480 "$work/mode12.colours"

xdotool type +
sleep 0.3
shot zoomed
expect_cube zoomed 640 480 "$work/mode12.colours"
expect_turning zoomed

xdotool key Return
expect_menu menu_back menu_back

xdotool type 3
shot_after_change mode7 menu_back
sleep 0.3
shot mode7
expect_cube mode7 320 200 "$work/mode7.colours"
expect_turning mode7

xdotool key space
expect_menu menu_again menu_back
alive
xdotool key Escape
expect_exit 0
echo "PASS $test_name"
