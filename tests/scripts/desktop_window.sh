#!/usr/bin/env bash
# The window under a virtual X server, driven by keys typed into it: the menu,
# "x", mode 12 ("7") with a fill style ("f") and a zoom ("+"), Enter back to
# the menu, mode 7 ("3"), Space back, Esc to quit. (Esc in the animation would
# end the program at once: the menu acts on the key that ended the animation.)
# The screenshots show the menu as the headless runner draws it and the
# turning cube in the mode's colours, and the process ends with status 0.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools

# The headless runner's pictures of the menus.
headless_capture menu 0.5
headless_capture menu_x 0.5 "0.1 x"
headless_capture menu_back 1 "0.1 x" "0.2 7" "0.3 f" "0.4 +" "0.5 enter"

# fewer_lit SHOT N: the window's mode-12 picture has under a fifth of N pixels lit.
fewer_lit() {
  shot "$1"
  monitor "$1" 640 480
  local n
  n=$(lit "$1")
  why="$n of $2 pixels lit"
  ((n * 5 < $2))
}

start_x
start_vantimor
expect_menu menu menu

xdotool type x
expect_menu menu_x menu_x

xdotool type 7
shot_after_change cube menu_x
expect_cube cube 640 480 12 take
expect_turning cube
solid=$(lit cube)

xdotool type f  # outlines: far fewer pixels lit
within "f did not change the fill style" fewer_lit outline "$solid"
expect_cube outline 640 480 12

xdotool type +
shot zoomed
expect_cube zoomed 640 480 12
expect_turning zoomed

xdotool key Return
expect_menu menu_back menu_back

xdotool type 3
shot_after_change mode7 menu_back
expect_cube mode7 320 200 7 take
expect_turning mode7

xdotool key space
expect_menu menu_again menu_back
alive
xdotool key Escape
expect_exit 0
echo "PASS $test_name"
