#!/usr/bin/env bash
# How pictures reach the screen: under Xvfb, which offers no direct rendering
# (so its OpenGL can only be a software one), vantimor scales into the
# window's surface itself without trying OpenGL; a renderer that the user
# names in SDL_RENDER_DRIVER is used as asked. Either way the window shows
# the menu as the headless runner draws it. (The path comes from the timing
# log, VANTIMOR_TIMING_LOG.)
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
headless_capture menu 0.5

start_x
# A case: the path wanted; SDL_RENDER_DRIVER ("-": unset).
cases=(
  "surface (the X server offers no direct rendering);-"
  "renderer software;software"
)
export VANTIMOR_TIMING_LOG="$work/timing.log"
for c in "${cases[@]}"; do
  IFS=';' read -r want driver <<<"$c"
  if [[ $driver == - ]]; then unset SDL_RENDER_DRIVER; else export SDL_RENDER_DRIVER=$driver; fi
  start_vantimor
  expect_menu menu menu "$c: the window does not show the menu"
  xdotool key Escape
  expect_exit 0
  path=$(awk '$1 == "path" {sub(/^path [^ ]* /, ""); print}' "$work/timing.log")
  [[ $path == "$want" ]] || fail "$c: the pictures went by '$path', wanted '$want'"
done
echo "PASS $test_name"
