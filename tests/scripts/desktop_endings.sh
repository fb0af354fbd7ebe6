#!/usr/bin/env bash
# How a window's session ends, and what it leaves: keys from a pipe that
# ends; a recording still running when the window is closed, gets SIGTERM or
# SIGINT (saved whole); a recording whose saving fails (said, nothing left,
# the cube turns on); a trace that cannot be written during the session
# (status 1, no trace and no temporary); SIGINT with a trace (the whole trace,
# which reruns). Every wait is for a state: the window, a message, the
# timing log's pictures.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
need_close_window
need_ffprobe

export HOME=$work/home
unset XDG_CONFIG_HOME XDG_PICTURES_DIR
pictures=$HOME/Pictures
log=$work/timing.log
export VANTIMOR_TIMING_LOG=$log

# logged_at_least EVENT N: the timing log holds N lines of EVENT or more.
logged_at_least() {
  local n
  n=$(grep -c "^$1 " "$log" 2>/dev/null || true)
  why="the timing log holds $n lines of $1"
  ((n >= $2))
}

# find_window: the window of vantimor_pid, focused: sets wid.
find_window() {
  wid=$(timeout "$patience" xdotool search --sync --all --pid "$vantimor_pid" --name '^vantimor$' | head -n 1) ||
    fail "no vantimor window within $patience s: $(cat "$work/stderr")"
  [[ -n $wid ]] || fail "no vantimor window"
  within "cannot focus the window" focus_window
}

# start_with_interrupt ARGS...: vantimor as start_vantimor starts it, but with
# SIGINT at its default (a background job of a script has it ignored, and
# then the program leaves it so).
start_with_interrupt() {
  rm -f "$log"
  env --default-signal=INT "$vantimor" "$@" </dev/null >/dev/null 2>"$work/stderr" &
  vantimor_pid=$!
  find_window
}

# in_cube: mode 12 from the menu, the cube turning (pictures in the timing log).
in_cube() {
  xdotool type 7
  within "the cube does not turn" logged_at_least present 20
}

no_part_left() { [[ -z $(find "$pictures" "$work" -maxdepth 1 -name '*.part*' 2>/dev/null) ]]; }

# expect_saved_recording: standard error says that the recording was saved,
# and the file is a sound 640 x 480 WebM (the default format) of more than one picture.
expect_saved_recording() {
  grep -q "saved the recording $pictures/vantimor-" "$work/stderr" ||
    fail "$1: no recording saved: $(cat "$work/stderr")"
  local recording
  recording=$(find "$pictures" -name 'vantimor-*.webm')
  [[ $(wc -l <<<"$recording") == 1 && -f $recording ]] || fail "$1: no one recording in $pictures: $(ls -A "$pictures")"
  sound_recording "$recording" 2 || fail "$1: $why"
  no_part_left || fail "$1: a temporary is left: $(find "$pictures" "$work" -name '*.part*')"
  rm -f "$recording"
}

start_x

# Keys from a pipe: 7 turns the cube, Enter brings the menu back, and the end
# of the input ends the demo there, with status 0 and the whole trace.
mkfifo "$work/keys"
rm -f "$log"
"$vantimor" --window 640x480 --trace "$work/piped.jsonl" <"$work/keys" >/dev/null 2>"$work/stderr" &
vantimor_pid=$!
exec 4>"$work/keys"
find_window
printf '7' >&4
within "the keys from the pipe do not turn the cube" logged_at_least present 20
alive
printf '\r' >&4
exec 4>&-
expect_exit 0
[[ $(tail -n 2 "$work/piped.jsonl" | tr '\n' ' ') == '{"op":"readKeyWait"} {"exit":0} ' ]] ||
  fail "the piped session's trace does not end at the input's end: $(tail -n 2 "$work/piped.jsonl")"
"$headless" rerun "$work/piped.jsonl" >/dev/null 2>"$work/rerun.err" ||
  fail "the piped session does not rerun: $(cat "$work/rerun.err")"

# A recording still running when the window goes: saved whole, status 0.
for how in close TERM INT; do
  start_with_interrupt --window 640x480
  in_cube
  xdotool key F10
  wait_for_stderr "recording (F10 saves it in $pictures)"
  within "$how: the recording has no pictures" logged_at_least present 40
  case $how in
    close) close_window ;;
    *) kill -"$how" "$vantimor_pid" ;;
  esac
  expect_exit 0
  expect_saved_recording "recording ended by $how"
done

# SIGINT with a trace: the demo ends as its quit keys end it, the trace whole.
start_with_interrupt --trace "$work/interrupted.jsonl"
in_cube
kill -INT "$vantimor_pid"
expect_exit 0
[[ $(tail -n 1 "$work/interrupted.jsonl") == '{"exit":0}' ]] ||
  fail "the interrupted session's trace does not end with its exit: $(tail -n 1 "$work/interrupted.jsonl")"
"$headless" rerun "$work/interrupted.jsonl" >/dev/null 2>"$work/rerun.err" ||
  fail "the interrupted session does not rerun: $(cat "$work/rerun.err")"
no_part_left || fail "SIGINT left a temporary"

# Files of at most 64 KiB stand for a full disk. A recording that outgrows it
# is not saved: said on standard error, nothing of it left, the cube turns on.
rm -f "$log"
(ulimit -f 64; exec "$vantimor" --window 640x480 </dev/null >/dev/null 2>"$work/stderr") &
vantimor_pid=$!
find_window
in_cube
xdotool key F10
wait_for_stderr "recording (F10 saves it in $pictures)"
presents=$(grep -c '^present ' "$log")
# Far more changed pictures than 64 KiB of video holds.
within "the recording does not grow" logged_at_least present $((presents + 400))
xdotool key F10
wait_for_stderr "the recording is not saved: "
[[ -z $(find "$pictures" -name 'vantimor-*') ]] || fail "a recording not saved is left: $(ls -A "$pictures")"
no_part_left || fail "a recording not saved left a temporary: $(ls -A "$pictures")"
presents=$(grep -c '^present ' "$log")
within "the cube does not turn after the failed recording" logged_at_least present $((presents + 20))
xdotool key Escape  # to the menu, which ends the demo on it
expect_exit 0

# A trace that cannot be written during the session: status 1, a message,
# neither the trace nor its temporary left.
rm -f "$log"
(ulimit -f 64; exec "$vantimor" --window 640x480 --trace "$work/full.jsonl" </dev/null >/dev/null 2>"$work/stderr") &
vantimor_pid=$!
find_window
xdotool type 7
expect_exit 1
grep -q "cannot write the trace $work/full.jsonl" "$work/stderr" ||
  fail "the message does not say that the trace failed: $(cat "$work/stderr")"
[[ ! -e $work/full.jsonl ]] || fail "a trace that failed is left"
no_part_left || fail "a trace that failed left its temporary: $(ls -A "$work")"
echo "PASS $test_name"
