#!/usr/bin/env bash
# A session typed into the window with --trace: the menu, "x", mode 7 ("3"),
# "f", "+", Enter back to the menu, mode 12 ("7"), "0" back to the menu, which
# then ends. The trace holds every call with the window's times on the
# retraces, and vantimor-headless rerun runs it again, call for call, to the
# same end; the rerun's own trace is the window's, line for line. Then a
# recorded session ended by a signal.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
[[ -x $headless ]] || fail "no $headless: build the target vantimor-headless"

headless_capture menu 0.5
headless_capture menu_x 0.5 "0.1 x"
headless_capture menu_back 1 "0.1 x" "0.2 3" "0.3 f" "0.4 +" "0.5 enter"

start_x
start_vantimor "$vantimor" --trace "$work/session.jsonl"
expect_menu menu menu

xdotool type x
expect_menu menu_x menu_x

xdotool type 3
shot_after_change mode7 menu_x
expect_cube mode7 320 200 7 take
xdotool type f
shot_after_change filled mode7
xdotool type +
shot_after_change zoomed filled
xdotool key Return
expect_menu menu_back menu_back

xdotool type 7
shot_after_change mode12 menu_back
expect_cube mode12 640 480 12 take
[[ ! -e $work/session.jsonl ]] || fail "the trace is there before the session has ended"
xdotool type 0
expect_exit 0

trace=$work/session.jsonl
[[ -s $trace ]] || fail "no trace written"
[[ -z $(find "$work" -name '*.part') ]] || fail "the trace's temporary is left"
[[ $(tail -n 1 "$trace") == '{"exit":0}' ]] || fail "the trace does not end with exit 0: $(tail -n 1 "$trace")"
for key in x 3 7; do
  grep -qx "{\"op\":\"readKeyWait\",\"result\":\"$key\"}" "$trace" || fail "no readKeyWait of $key in the trace"
done
for key in f + '\r' 0; do
  grep -qxF "{\"op\":\"readKeyNow\",\"result\":\"$key\"}" "$trace" || fail "no readKeyNow of $key in the trace"
done
grep -q '^{"op":"waitVerticalRetrace","time":[0-9.e-]*}$' "$trace" || fail "no retrace with its time"
! grep -q '^{"op":"waitVerticalRetrace"}$' "$trace" || fail "a retrace without its time"

"$headless" rerun "$trace" --trace "$work/rerun.jsonl" --frames "$work/frames" 2>"$work/rerun.err" ||
  fail "rerun of the window's trace: exit $?: $(cat "$work/rerun.err")"
[[ ! -s $work/rerun.err ]] || fail "rerun said: $(cat "$work/rerun.err")"
grep -v '^{"capture":' "$work/rerun.jsonl" | cmp -s - "$trace" || fail "the rerun's trace differs from the window's"
[[ -n $(ls "$work/frames") ]] || fail "the rerun took no captures"

# Signals while a session is recorded: SIGTERM ends it as the quit keys do,
# with its whole trace, which reruns; SIGHUP, which SDL leaves alone, ends
# the process and leaves neither a trace nor a temporary (an older trace
# stays). The first is written through a link, which stays. A SIGHUP ignored
# when this script started stays ignored: not tried.
ln -s term-target.jsonl "$work/term.jsonl"
start_vantimor "$vantimor" --trace "$work/term.jsonl"
expect_menu menu menu
kill -TERM "$vantimor_pid"
expect_exit 0
[[ -L $work/term.jsonl && -f $work/term-target.jsonl ]] || fail "the link was replaced, or its target not written"
[[ $(tail -n 1 "$work/term.jsonl") == '{"exit":0}' ]] || fail "SIGTERM: the trace ends $(tail -n 1 "$work/term.jsonl")"
"$headless" rerun "$work/term.jsonl" 2>"$work/rerun.err" || fail "rerun after SIGTERM: exit $?: $(cat "$work/rerun.err")"
ignored=$((16#$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status 2>/dev/null || echo 0)))
if ((ignored & 1)); then
  echo "SIGHUP is ignored here: not tried"
else
  echo older >"$work/hup.jsonl"
  start_vantimor "$vantimor" --trace "$work/hup.jsonl"
  expect_menu menu menu
  kill -HUP "$vantimor_pid"
  expect_exit 129
  grep -qx "vantimor: stopped by SIGHUP" "$work/stderr" || fail "SIGHUP: no word of it: $(cat "$work/stderr")"
  [[ $(cat "$work/hup.jsonl") == older ]] || fail "SIGHUP: the older trace was replaced"
  [[ -z $(find "$work" -name '*.part') ]] || fail "SIGHUP left $(find "$work" -name '*.part')"
fi
echo "PASS $test_name"
