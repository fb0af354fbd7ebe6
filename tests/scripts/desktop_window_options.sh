#!/usr/bin/env bash
# The window's options under a virtual X server with a window manager:
# --fullscreen covers the screen with the monitor and Alt+Enter leaves it;
# --window 800x600 --scaling pixel opens an 800x600 window that shows the
# menu exactly as the headless runner's pixel look of that size (every row
# exact, at 4:3), and the cube of mode 12 as blocks of whole multiples,
# centred, black around it, in the mode's own colours only (no smoothing); a size larger than the screen is reduced, with a message; bad
# values are refused with status 2 before any window opens.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
screen=1600x1200

headless_capture menu 0.5
printf '' >"$work/none.keys"
"$headless" run --keys "$work/none.keys" --until 0.5 --frames "$work/ref-pixel" --frames-shape monitor \
  --animation-height 600 --scaling pixel >/dev/null || fail "vantimor-headless run --scaling pixel failed"
cp "$work/ref-pixel/$(ls "$work/ref-pixel" | sort | tail -n 1)" "$work/ref-pixel-menu.png"

# whole_multiple SHOT WIDTH HEIGHT: finds the whole multiples of a WIDTH x HEIGHT
# picture that SHOT shows centred with black around it, every block of one
# colour; writes the picture sampled back to WIDTH x HEIGHT as SHOT-mode.png.
whole_multiple() {
  local name=$1 w=$2 h=$3 sw sh fx fy ox oy inner
  read -r sw sh <<<"$(identify -format '%w %h' "$work/$name.png")"
  for ((fx = 1; fx * w <= sw; fx++)); do
    for ((fy = 1; fy * h <= sh; fy++)); do
      ox=$(((sw - fx * w) / 2)) oy=$(((sh - fy * h) / 2))
      inner="$((fx * w))x$((fy * h))+$ox+$oy"
      # Black around it...
      convert "$work/$name.png" -fill black -draw "rectangle $ox,$oy $((ox + fx * w - 1)),$((oy + fy * h - 1))" \
        "$work/$name-around.png"
      [[ $(colours "$work/$name-around.png") == 000000 ]] || continue
      # ...and inside, blocks of one colour: sampled down and up again, the same.
      convert "$work/$name.png" -crop "$inner" +repage "$work/$name-inner.png"
      convert "$work/$name-inner.png" -sample "${w}x${h}!" "$work/$name-mode.png"
      convert "$work/$name-mode.png" -sample "$((fx * w))x$((fy * h))!" "$work/$name-again.png"
      (($(differing "$work/$name-inner.png" "$work/$name-again.png" 0) == 0)) || continue
      echo "${fx}x$fy"
      return 0
    done
  done
  return 1
}

pixel_menu() {
  local n
  shot "$1"
  n=$(differing "$work/$1.png" "$work/ref-pixel-menu.png" 0)
  why="$n pixels differ"
  ((n == 0))
}

# expect_pixel_menu SHOT: the 800 x 600 window comes to show the headless
# menu in the pixel look, exactly.
expect_pixel_menu() { within "the window ($1) does not show the menu in the pixel look" pixel_menu "$1"; }

# pixel_cube SHOT: the window shows mode 12 at a whole multiple, centred,
# black around it, with a cube (more than the colour probe's one pixel).
pixel_cube() {
  shot "$1"
  # The menu fits in 640 x 480 too: until the mode is set, it is still the menu.
  why="still the menu"
  (($(differing "$work/$1.png" "$work/ref-pixel-menu.png" 0) > 0)) || return 1
  why="not at a whole multiple, centred, black around it"
  factors=$(whole_multiple "$1" 640 480) || return 1
  colours "$work/$1-mode.png" >"$work/$1.colours"
  local n
  n=$(lit "$1")
  why="no cube: $n pixels lit"
  ((n >= 64))
}

start_x "${screen}x24"
start_window_manager

# Full screen: the whole screen, the menu on the monitor; Alt+Enter gives a window.
start_vantimor "$vantimor" --fullscreen
expect_window_size "$screen+0+0"
expect_menu fullscreen menu "the full screen does not show the menu"
xdotool key alt+Return
within "Alt+Enter did not leave the full screen" size_is not "$screen+0+0"
xdotool key Escape
expect_exit 0

# Pixel scaling in an 800 x 600 window, by either path to the screen: the
# window's surface, and a renderer (SDL's software one, which Xvfb has).
SDL_RENDER_DRIVER=software VANTIMOR_TIMING_LOG=$work/timing.log \
  start_vantimor "$vantimor" --window 800x600 --scaling pixel
expect_window_size "800x600+*"
expect_pixel_menu renderer-menu
xdotool key Escape
expect_exit 0
grep -q '^path [^ ]* renderer software$' "$work/timing.log" || fail "the pictures did not go by the renderer"

start_vantimor "$vantimor" --window 800x600 --scaling pixel
expect_window_size "800x600+*"
expect_pixel_menu pixel-menu
xdotool type 7
within "the cube is not shown at a whole multiple, black around it" pixel_cube pixel-cube
strange=$(comm -23 "$work/pixel-cube.colours" <(cube_colours 12) | tr '\n' ' ')
[[ -z $strange ]] || fail "the cube at $factors shows colours that mode 12 never shows: $strange"
xdotool key Escape  # back to the menu, which then ends the demo
expect_exit 0

# A size beyond the screen: reduced to fit, and said so.
start_vantimor "$vantimor" --window 4000x3000
wait_for_stderr "does not fit the screen"
reduced=$(grep -o 'opens at [0-9]*x[0-9]*' "$work/stderr" | cut -d' ' -f3)
read -r rw rh <<<"${reduced/x/ }"
((rw <= 1600 && rh <= 1200)) || fail "the window was reduced to $reduced, more than the screen"
expect_window_size "$reduced+*"
xdotool key Escape
expect_exit 0

# Bad values: status 2 and a message, and no window.
for args in "--window 10x10" "--window big" "--scaling blurry" "--fullscreen=maybe"; do
  status=0
  # shellcheck disable=SC2086
  timeout "$patience" "$vantimor" $args </dev/null >/dev/null 2>"$work/stderr" || status=$?
  ((status == 2)) || fail "'$args' ended with $status, wanted 2"
  grep -q -- "${args%%[ =]*}" "$work/stderr" || fail "'$args': the message does not name the option: $(cat "$work/stderr")"
  expect_nothing_left
done
echo "PASS $test_name"
