#!/usr/bin/env bash
# The window sends only the rows of a picture that changed: "x" in the menu
# changes the aspect line alone. Each such picture must still be the whole
# menu as the headless runner draws it, with no row left from the picture
# before: after a plain change, after a resize, and after the window was
# hidden and shown again (an expose). The timing log tells that the pictures
# after "x" were sent in part.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools

headless_capture menu 0.5
headless_capture x1 0.5 "0.1 x"
headless_capture x2 0.5 "0.1 x" "0.2 x"
headless_capture x3 0.5 "0.1 x" "0.2 x" "0.3 x"

log="$work/timing.log"
export VANTIMOR_TIMING_LOG=$log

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

start_x
start_vantimor
expect_menu menu menu

press_x shown-x1 x1

resize 1000 750
expect_window_size "1000x750+*"
expect_menu resized-x1 x1 "the resized window does not show the whole menu"
press_x resized-x2 x2

timeout "$patience" xdotool windowunmap --sync "$wid" || fail "cannot hide the window"
timeout "$patience" xdotool windowmap --sync "$wid" || fail "cannot show the window again"
expect_menu exposed-x2 x2 "the window shown again does not show the whole menu"
press_x exposed-x3 x3

alive
xdotool key Escape
expect_exit 0
echo "PASS $test_name"
