#!/usr/bin/env bash
# A session ended from outside while it records a trace and an F10 recording:
# nothing shows under a final name before it is complete, and nothing is left
# that is not. SIGTERM ends the session as the quit keys do (the recording
# and the trace saved whole); SIGHUP, SIGKILL and the X server's end lose
# both: the older trace stays, no picture appears, and no temporary is left,
# but for SIGKILL the named ones that were seen while recording (none where
# the file system gives unnamed files).
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
need_ffprobe

finals() { find "$pictures" -type f ! -name '*.part' 2>/dev/null; }
parts() { find "$case_dir" -name '*.part' | sort; }

# record_then_end HOW: a session with --trace over an older trace, F10 and the
# cube turning, then ended by HOW (TERM, HUP, KILL or xgone).
record_then_end() {
  local how=$1
  case_dir=$work/$how
  mkdir -p "$case_dir/home"
  export HOME=$case_dir/home
  pictures=$HOME/Pictures
  trace=$case_dir/trace.jsonl
  echo older >"$trace"
  start_vantimor "$vantimor" --window 640x480 --trace "$trace"
  shot "menu-$how"
  xdotool key F10
  wait_for_stderr "recording (F10 saves it in $pictures)"
  xdotool type 7
  shot_after_change_above_notices "cube-$how" "menu-$how"  # the recording has a second picture
  [[ -z $(finals) ]] || fail "$how: a picture shows while recording: $(finals)"
  [[ $(cat "$trace") == older ]] || fail "$how: the trace was replaced while it was written"
  seen=$(parts)
  case $how in
    xgone)
      kill "$xvfb_pid"
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
      within "vantimor did not end when the X server went" ended
      local status=0
      wait "$vantimor_pid" || status=$?
      vantimor_pid=""
      ((status == 1)) || fail "xgone: exit status $status, wanted 1: $(cat "$work/stderr")"
      grep -q "the connection to the display .* is lost" "$work/stderr" ||
        fail "xgone: no word of it: $(cat "$work/stderr")"
      ;;
    *)
      kill -"$how" "$vantimor_pid"
      local want=0
      [[ $how == HUP ]] && want=129
      [[ $how == KILL ]] && want=137
      expect_exit "$want"
      ;;
  esac
}

# lost HOW: neither the recording nor the trace is saved, and no temporary is
# left (but those SIGKILL leaves, seen while recording).
expect_lost() {
  [[ -z $(finals) ]] || fail "$1: left $(finals)"
  [[ $(cat "$trace") == older ]] || fail "$1: the older trace was replaced"
  local left
  left=$(parts)
  if [[ $1 == KILL ]]; then
    [[ $left == "$seen" ]] || fail "KILL left temporaries that were not seen while recording: $left"
  else
    [[ -z $left ]] || fail "$1 left $left"
  fi
}

start_x

record_then_end TERM
wait_for_saved() { grep -q "saved the recording" "$work/stderr"; }
wait_for_saved || fail "TERM: the recording was not saved: $(cat "$work/stderr")"
recording=$(finals)
[[ $(wc -l <<<"$recording") == 1 && $recording == "$pictures"/vantimor-*.webm ]] ||
  fail "TERM: wanted one recording, found: $recording"
sound_recording "$recording" 2 || fail "TERM: $why"
[[ $(tail -n 1 "$trace") == '{"exit":0}' ]] || fail "TERM: the trace ends $(tail -n 1 "$trace")"
[[ -z $(parts) ]] || fail "TERM left $(parts)"

ignored=$((16#$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status 2>/dev/null || echo 0)))
if ((ignored & 1)); then
  echo "SIGHUP is ignored here: not tried"
else
  record_then_end HUP
  grep -qx "vantimor: stopped by SIGHUP" "$work/stderr" || fail "HUP: no word of it: $(cat "$work/stderr")"
  expect_lost HUP
fi

record_then_end KILL
expect_lost KILL

record_then_end xgone
expect_lost xgone
echo "PASS $test_name"
