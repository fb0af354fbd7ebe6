#!/usr/bin/env bash
# The fatal error report in the window, with a program that fills the screen
# until a key comes and then asks for a display mode the adapter lacks
# (vantimor-faulting): the report shows in the window and on standard error
# and waits for a key; the status is 1 whether a key, the close button or
# SIGTERM ends the wait. Closing the window while the fills are drawn ends
# the program normally (0). Each time the window goes and nothing is left.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
need_close_window
faulting="$build/vantimor-faulting"
[[ -x $faulting ]] || fail "no $faulting: build the target vantimor-faulting"
report="Illegal function call in module VANTIMOR at address "

# white_in_band SHOT TOP: white pixels in the text row of the mode-12 picture
# whose top pixel row is TOP (rows are 16 pixels high).
white_in_band() {
  convert "$work/$1-mode.png" -crop "640x16+0+$2" +repage -fill black -fuzz 10% +opaque white \
    -format %c histogram:info:- | awk '/#FFFFFF/ {n += $1} END {print n + 0}'
}

# report_shown SHOT: the window shows the report ("Illegal function call ..."
# in the third text row, "Hit any key ..." in the fifth).
report_shown() {
  shot "$1"
  monitor "$1" 640 480
  local row
  for row in 32 64; do
    why="no text of the report in the row at $row"
    (($(white_in_band "$1" "$row") > 300)) || return 1
  done
}

# expect_report SHOT: the window comes to show the report, and then nothing
# moves while it waits.
expect_report() {
  within "$1: the report is not in the window" report_shown "$1"
  sleep 0.3
  shot "$1-later"
  (($(differing "$work/$1.png" "$work/$1-later.png") == 0)) || fail "$1: the screen changes during the wait"
}

# The report, and each way of ending its wait.
start_x
for how in key close TERM; do
  start_vantimor "$faulting"
  xdotool type g  # ends the fills
  wait_for_stderr "$report"
  grep -qF "Asking for mode 5" "$work/stderr" || fail "the text printed before the fault is not on standard error"
  expect_report "report-$how"
  alive
  case $how in
    key) xdotool key a ;;
    close) close_window ;;
    TERM) kill -TERM "$vantimor_pid" ;;
  esac
  expect_exit 1
done

# Closes while the fills are drawn (no key comes to end them).
for c in "close 0.1" "close 0.67" "TERM 0.4"; do
  read -r how delay <<<"$c"
  start_vantimor "$faulting"
  sleep "$delay"
  alive
  case $how in
    close) close_window ;;
    TERM) kill -TERM "$vantimor_pid" ;;
  esac
  expect_exit 0
  grep -qF "$report" "$work/stderr" && fail "a report after the close ($c)"
done
echo "PASS $test_name"
