#!/usr/bin/env bash
# Closing the window ends the program as its own end does: status 0, the
# window gone, nothing left running. Closed by the window's close button (a
# WM_DELETE_WINDOW message) or by SIGTERM, in the menu's wait for a
# key and while the cube turns (in mode 12 with solid faces, at moments
# spread over its frames, so that some closes come while a fill is drawn).
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
need_close_window

# in_cube: from the menu to mode 12 with solid faces, and the cube on screen.
in_cube() {
  shot menu
  xdotool type 7
  shot_after_change cube menu
  xdotool type ff
}

# A case: where the close comes, how, and how long after reaching there.
cases=(
  "menu close 0.2"
  "menu TERM 0.2"
  "cube close 0.05"
  "cube close 0.33"
  "cube close 0.71"
  "cube TERM 0.13"
  "cube TERM 0.52"
)
start_x
for c in "${cases[@]}"; do
  read -r where how delay <<<"$c"
  start_vantimor
  [[ $where == cube ]] && in_cube
  sleep "$delay"
  alive
  case $how in
    close) close_window ;;
    *) kill -"$how" "$vantimor_pid" ;;
  esac
  expect_exit 0
done
echo "PASS $test_name"
