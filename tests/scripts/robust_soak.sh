#!/usr/bin/env bash
# The demo left running across midnight in a single-page mode (12) and a
# two-page mode (7): it keeps turning to the end with the fill-leak guard
# silent (exit status 0, nothing on standard error), and its peak memory after
# hours is that after a minute.
#   VANTIMOR_SOAK_HOURS   virtual hours of each run, midnight in the middle
#                         (default 4; 24 runs a whole day from noon to noon)
set -euo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
hours=${VANTIMOR_SOAK_HOURS:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[[ -x /usr/bin/time ]] || fail "/usr/bin/time is missing (Debian package time)"

seconds=$(awk -v h="$hours" 'BEGIN { printf "%.0f", h * 3600 }')
start=$(awk -v s="$seconds" 'BEGIN { printf "%.0f", 86400 - s / 2 }')
((seconds > 60 && start >= 0)) || fail "VANTIMOR_SOAK_HOURS must be more than a minute and at most 24"
slack_kb=1024  # allocator and page-cache noise

# run KEY START UNTIL [OPTION...]: mode key KEY from the menu at 0.1 s, from
# START to UNTIL; prints the peak RSS in KB. Only the end of the run (--until)
# or the guard (status 1) can end it: no key is left to leave the animation.
run() {
  local key=$1 start=$2 until=$3 status
  shift 3
  printf '0.1 %s\n' "$key" >"$work/keys"
  set +e
  /usr/bin/time -f '%M' -o "$work/rss" "$headless" run --keys "$work/keys" --start "$start" \
    --until "$until" "$@" >/dev/null 2>"$work/err"
  status=$?
  set -e
  [[ $status == 0 ]] || fail "mode key $key, $until s from $start: exit status $status: $(cat "$work/err")"
  [[ ! -s "$work/err" ]] || fail "mode key $key, $until s from $start wrote to standard error: $(head -c 300 "$work/err")"
  cat "$work/rss"
}

# Midnight itself, traced: the clock falls back to 0 and the cube goes on
# being drawn, frame after frame, with nothing left of the old day.
for key in 7 3; do
  run "$key" 86398 5 --trace "$work/midnight.jsonl" >/dev/null
  awk -F'"result":' '
    /"op":"secondsSinceMidnight"/ { t = $2 + 0; if (t < last) wraps++; last = t; next }
    wraps && /"op":"waitVerticalRetrace"/ { frames++ }
    wraps && /"op":"(drawLine|tileFill)"/ { drawn++ }
    END {
      if (wraps != 1 || last >= 4) { print "the clock did not fall back to 0 once (last reading " last ")"; exit 1 }
      if (frames < 100 || drawn < 100) { print "after midnight only " frames " frames and " drawn " drawing calls"; exit 1 }
    }' "$work/midnight.jsonl" || fail "mode key $key across midnight"
  [[ $(tail -n 1 "$work/midnight.jsonl") == '{"exit":0}' ]] || fail "mode key $key: the midnight run did not end with exit 0"
done

# Hours of it (a trace of them would be gigabytes): memory stays flat.
for key in 7 3; do
  short=$(run "$key" "$start" 60)
  long=$(run "$key" "$start" "$seconds")
  echo "mode key $key: ${seconds} s from ${start} s (across midnight): peak $long KB; one minute: $short KB"
  ((long <= short + slack_kb)) || fail "mode key $key: memory grew from $short KB to $long KB"
done
echo "soak checks passed"
