#!/usr/bin/env bash
# The window sends only the rows of a picture that changed: "x" in the menu
# changes the aspect line alone. Each such picture must still be the whole
# menu as the headless runner draws it, with no row left from the picture
# before: after a plain change, after a resize, and after the window was
# hidden and shown again (an expose). The timing log tells that the pictures
# after "x" were sent in part. Both ways to the screen: the window's surface,
# and a renderer's texture (SDL_RENDER_DRIVER=software).
source "$(dirname "$0")/desktop_common.bash"
need_x_tools

headless_capture menu 0.5
headless_capture x1 0.5 "0.1 x"
headless_capture x2 0.5 "0.1 x" "0.2 x"
headless_capture x3 0.5 "0.1 x" "0.2 x" "0.3 x"

log=""

presents() { grep -c '^present ' "$log" || true; }

# last_present_rows: the first and end row of the last picture sent.
last_present_rows() { grep '^present ' "$log" | tail -n 1 | awk '{print $4, $5}'; }

# sent_in_part: the last picture sent was a few rows of the 400 of the menu.
sent_in_part() {
  local first end
  read -r first end <<<"$(last_present_rows)"
  why="the last picture sent rows $first to $end"
  ((end - first > 0 && end - first < 100))
}

# press_x NAME REF: types "x", waits for its picture to be sent, and checks
# that it was sent in part and that the window shows REF whole.
press_x() {
  local before
  before=$(presents)
  xdotool type x
  within "no picture after x" more_presents "$before"
  sent_in_part || fail "$why"
  expect_menu "$1" "$2"
}
more_presents() { (($(presents) > $1)); }

resize() { timeout "$patience" xdotool windowsize --sync "$wid" "$1" "$2" || fail "cannot resize to $1 x $2"; }

# session PATH DRIVER: the whole session by the path wanted, SDL_RENDER_DRIVER
# DRIVER ("-": unset).
session() {
  local want=$1 driver=$2 name=$2 path
  if [[ $driver == - ]]; then
    unset SDL_RENDER_DRIVER
    name=surface
  else
    export SDL_RENDER_DRIVER=$driver
  fi
  log="$work/timing-$name.log"
  export VANTIMOR_TIMING_LOG=$log
  start_vantimor
  expect_menu "$name-menu" menu

  press_x "$name-shown-x1" x1

  resize 1000 750
  expect_window_size "1000x750+*"
  expect_menu "$name-resized-x1" x1 "$name: the resized window does not show the whole menu"
  press_x "$name-resized-x2" x2

  timeout "$patience" xdotool windowunmap --sync "$wid" || fail "cannot hide the window"
  timeout "$patience" xdotool windowmap --sync "$wid" || fail "cannot show the window again"
  expect_menu "$name-exposed-x2" x2 "$name: the window shown again does not show the whole menu"
  press_x "$name-exposed-x3" x3

  alive
  xdotool key Escape
  expect_exit 0
  path=$(awk '$1 == "path" {sub(/^path [^ ]* /, ""); print}' "$log")
  [[ $path == "$want" ]] || fail "$name: the pictures went by '$path', wanted '$want'"
}

start_x
session "surface (the X server offers no direct rendering)" -
session "renderer software" software
echo "PASS $test_name"
