#!/usr/bin/env bash
# Measures the desktop window under a virtual X server (Xvfb): the CPU it
# takes while the cube turns in mode 12 in a 1280 x 960 window, beside the
# floor (vantimor-window-floor, which shows a whole new 1280 x 960 picture as
# often as the cube's picture changes, and nothing else) measured over the same
# seconds, the time from the start to the first picture of the menu, the peak
# memory, the mean interval of the emulated retraces against the mode's
# period, and the time from a key to the first picture that shows its effect.
# With --crt, a second window in the CRT look (--scaling crt) turns the same
# cube beside it, measured over the same seconds, against the first (sharp).
#   scripts/measure-desktop.sh [--build DIR] [--floor DIR] [--seconds N] [--rounds N] [--keys N] [--trace] [--record]
#                              [--record-format FMT] [--window WxH] [--crt]
#     --build DIR   where vantimor was built (default: build)
#     --floor DIR   where vantimor-window-floor was built (default: the --build DIR)
#     --seconds N   how long each round of CPU and the retraces is measured (default 10)
#     --rounds N    rounds of the CPU of both side by side (default 3)
#     --keys N      how many keys are timed (default 20)
#     --trace       the window records its session (vantimor --trace), to measure that
#     --record      record the window (F10) while the CPU is measured
#     --record-format FMT  record in that format (webp, gif, webm; implies --record)
#     --window WxH  the windows' size (default 1280x960)
#     --crt         a window in the CRT look beside the sharp one
# The timings come from vantimor's own log (VANTIMOR_TIMING_LOG=FILE, which
# changes nothing the program does). SDL's own variables are passed on, so
# SDL_RENDER_DRIVER=opengl (say) measures that renderer. Needs Xvfb and
# xdotool (scripts/setup.sh --test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
floor_build=""
seconds=10
rounds=3
keys=20
trace=0
record=""
record_format=""
size=1280x960
crt=""

usage() { sed -n '11,22p' "$0" | sed 's/^# \{0,1\}//'; }
while (($#)); do
  case $1 in
    --build) build=${2:?--build needs a directory}; shift 2 ;;
    --floor) floor_build=${2:?--floor needs a directory}; shift 2 ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --rounds) rounds=${2:?--rounds needs a number}; shift 2 ;;
    --keys) keys=${2:?--keys needs a number}; shift 2 ;;
    --trace) trace=1; shift ;;
    --record) record=1; shift ;;
    --record-format) record=1; record_format=${2:?--record-format needs a format}; shift 2 ;;
    --window) size=${2:?--window needs WxH}; shift 2 ;;
    --crt) crt=1; shift ;;
    -h|--help) sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure-desktop.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[[ $seconds =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ && $keys =~ ^[1-9][0-9]*$ ]] || {
  echo "measure-desktop.sh: --seconds, --rounds and --keys take whole numbers from 1" >&2; exit 2; }
[[ $size =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]] || { echo "measure-desktop.sh: --window takes WxH, not '$size'" >&2; exit 2; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
vantimor="$build/vantimor"
floor="${floor_build:-$build}/vantimor-window-floor"
[[ -x $vantimor ]] || { echo "measure-desktop.sh: no $vantimor (build it, or give --build)" >&2; exit 1; }
[[ -x $floor ]] || { echo "measure-desktop.sh: no $floor (build it, or give --floor)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure-desktop.sh: $tool is missing (scripts/setup.sh --test)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
pid=""
floor_pid=""
crt_pid=""
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
  [[ -n $crt_pid ]] && kill -KILL "$crt_pid" 2>/dev/null
  [[ -n $floor_pid ]] && kill -KILL "$floor_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Wide enough for the floor's window at the left beside vantimor's in the middle
# (and the CRT one's).
screen_width=$((1280 + 2 * width + 200)) screen_height=$((height > 1100 ? height + 100 : 1200))
Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
deadline=$((SECONDS + 60))
until [[ -s $work/display ]]; do
  ((SECONDS < deadline)) && kill -0 "$xvfb_pid" 2>/dev/null ||
    { echo "measure-desktop.sh: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

log="$work/timing.log"
started=$EPOCHREALTIME
trace_options=()
((trace == 0)) || trace_options=(--trace "$work/session.jsonl")
[[ -z $record_format ]] || trace_options+=(--record-format "$record_format")
# Recordings go to a picture folder of the measurement's own.
mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config VANTIMOR_TIMING_LOG=$log "$vantimor" --window "$size" "${trace_options[@]}" \
  </dev/null >/dev/null 2>"$work/stderr" &
pid=$!
# Found by its class: in a UTF-8 locale xdotool cannot read the title.
wid=$(timeout 60 xdotool search --sync --all --pid "$pid" --classname '^vantimor$' | head -n 1) ||
  { echo "measure-desktop.sh: no window within 60 s: $(cat "$work/stderr")" >&2; exit 1; }
timeout 60 xdotool windowfocus --sync "$wid"
geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')

# shown_count: how many times a picture has shown the keys the program took.
shown_count() { grep -c '^shown ' "$log" || true; }

# await_shown N: waits until the log has N "shown" lines (vantimor writes it
# a line at a time); a loaded machine may be slow, so the limit is generous.
await_shown() {
  local deadline=$((SECONDS + 120))
  until (($(shown_count) >= $1)); do
    kill -0 "$pid" 2>/dev/null || { echo "measure-desktop.sh: vantimor ended: $(cat "$work/stderr")" >&2; exit 1; }
    ((SECONDS < deadline)) || { echo "measure-desktop.sh: no picture showed key $1 within 120 s" >&2; exit 1; }
    sleep 0.02
  done
}

# A process's CPU time in nanoseconds, all its threads: the scheduler's own
# count of each (the user and system ticks of /proc/PID/stat come in steps of
# 10 ms), but while vantimor records, whose encoders are threads that end, the
# process's ticks, which keep what ended threads took.
ticks() {
  if [[ -n $record && $1 == "$pid" ]]; then
    awk -v hz="$(getconf CLK_TCK)" '{sub(/^.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1e9 / hz}' "/proc/$1/stat"
  else
    cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%.0f\n", n}'
  fi
}

# window_ticks: the CPU time of vantimor's own thread (the window's; the
# encoders' threads are apart), in nanoseconds.
window_ticks() { awk '{printf "%.0f\n", $1}' "/proc/$pid/task/$pid/schedstat"; }

# await_stderr TEXT: waits until vantimor has said TEXT on standard error.
await_stderr() {
  local deadline=$((SECONDS + 120))
  until grep -qF -- "$1" "$work/stderr"; do
    ((SECONDS < deadline)) || { echo "measure-desktop.sh: no \"$1\" within 120 s" >&2; exit 1; }
    sleep 0.02
  done
}

xdotool type 7
await_shown 1

# The same window in the CRT look, turning the same cube.
if [[ -n $crt ]]; then
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config VANTIMOR_TIMING_LOG=$work/crt.log "$vantimor" --window "$size" \
    --scaling crt </dev/null >/dev/null 2>"$work/crt.stderr" &
  crt_pid=$!
  crt_wid=$(timeout 60 xdotool search --sync --all --pid "$crt_pid" --classname '^vantimor$' | head -n 1) ||
    { echo "measure-desktop.sh: no CRT window within 60 s: $(cat "$work/crt.stderr")" >&2; exit 1; }
  timeout 60 xdotool windowfocus --sync "$crt_wid"
  xdotool type 7
  deadline=$((SECONDS + 120))
  until grep -q '^shown ' "$work/crt.log" 2>/dev/null; do
    ((SECONDS < deadline)) || { echo "measure-desktop.sh: the CRT window showed no cube within 120 s" >&2; exit 1; }
    sleep 0.02
  done
fi

# The floor beside it, in the same X server, over the same seconds.
"$floor" </dev/null >/dev/null 2>"$work/floor.stderr" &
floor_pid=$!
timeout 60 xdotool search --sync --all --pid "$floor_pid" --name '^vantimor-window-floor$' >/dev/null ||
  { echo "measure-desktop.sh: no floor window within 60 s: $(cat "$work/floor.stderr")" >&2; exit 1; }
timeout 60 xdotool windowfocus --sync "$wid"
sleep 1
if [[ -n $record ]]; then
  xdotool key F10
  await_stderr "recording "
fi
rounds_file="$work/rounds"
wall_from=$EPOCHREALTIME
for ((r = 0; r < rounds; r++)); do
  crt_from=0 crt_to=0
  [[ -z $crt ]] || crt_from=$(ticks "$crt_pid")
  cpu_from=$(ticks "$pid") floor_from=$(ticks "$floor_pid") own_from=$(window_ticks) round_from=$EPOCHREALTIME
  sleep "$seconds"
  cpu_to=$(ticks "$pid") floor_to=$(ticks "$floor_pid") own_to=$(window_ticks)
  [[ -z $crt ]] || crt_to=$(ticks "$crt_pid")
  echo "$((cpu_to - cpu_from)) $((floor_to - floor_from)) $round_from $EPOCHREALTIME $((crt_to - crt_from)) $((own_to - own_from))" >>"$rounds_file"
done
wall_to=$EPOCHREALTIME
if [[ -n $record ]]; then
  xdotool key F10
  await_stderr "saved the recording"
  recording=$(grep -o 'saved the recording .*' "$work/stderr")
fi
kill "$floor_pid"
wait "$floor_pid" || { echo "measure-desktop.sh: the floor program failed: $(cat "$work/floor.stderr")" >&2; exit 1; }
floor_pid=""
if [[ -n $crt ]]; then
  kill -TERM "$crt_pid"
  wait "$crt_pid" || { echo "measure-desktop.sh: the CRT window failed: $(cat "$work/crt.stderr")" >&2; exit 1; }
  crt_pid=""
  timeout 60 xdotool windowfocus --sync "$wid"
fi

# Keys: "f" cycles the fill style, so every key changes the picture. Each
# waits for the one before to be shown; the gaps vary so that the keys fall at
# every point of a frame.
for ((k = 0; k < keys; k++)); do
  xdotool type f
  await_shown $((k + 2))
  sleep "0.$((25 + (k * 37) % 30))"
done
peak_kb=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
xdotool key Escape
status=0
wait "$pid" || status=$?
pid=""
((status == 0)) || { echo "measure-desktop.sh: vantimor ended with $status: $(cat "$work/stderr")" >&2; exit 1; }
if ((trace == 1)); then
  printf 'trace                %d lines, %d bytes\n' "$(wc -l <"$work/session.jsonl")" "$(wc -c <"$work/session.jsonl")"
fi

awk -v started="$started" -v from="$wall_from" -v to="$wall_to" \
    -v peak="$peak_kb" -v geometry="$geometry" '
  # Medians of n values in v[1..n].
  function median(v, n,    i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  FNR == NR {  # the rounds: vantimor CPU ns, floor CPU ns, from, to
    r++; own[r] = 100 * $1 / 1e9 / ($4 - $3); base[r] = 100 * $2 / 1e9 / ($4 - $3); ratio[r] = $2 ? $1 / $2 : 0
    crt[r] = 100 * $5 / 1e9 / ($4 - $3); crtRatio[r] = $1 ? $5 / $1 : 0; if ($5) crtShown = 1
    thread[r] = 100 * $6 / 1e9 / ($4 - $3); threadNs += $6
    line[r] = sprintf("round %d              vantimor %.2f %%, floor %.2f %%, ratio %.2f", r, own[r], base[r], ratio[r])
    next
  }
  $1 == "path" { path = $0; sub(/^path [^ ]* /, "", path) }
  $1 == "present" {
    if (!first) first = $2
    if ($2 >= from && $2 <= to) {
      shows++; took += $3; if ($3 > worst) worst = $3
      if (NF >= 5) { rowsKnown = 1; rows += $5 - $4 }
    }
  }
  $1 == "retrace" && $2 >= from && $2 <= to {
    if (last) { gap = $2 - last; sum += gap; n++; if (gap > longest) longest = gap; if (gap > 1.5 / 59.94) late++ }
    last = $2
  }
  $1 == "key" && $2 > to { pending[++keys] = $2 }
  $1 == "shown" {
    for (k = answered + 1; k <= keys; k++) { d = $2 - pending[k]; lat += d; m++; if (d > latmax) latmax = d }
    answered = keys
  }
  END {
    period = 1 / 59.94
    mean = sum / n
    printf "render path          %s, window %s\n", path, geometry
    for (i = 1; i <= r; i++) print line[i]
    printf "CPU, mode 12         vantimor %.2f %% of one core, the floor %.2f %%, ratio %.2f (medians of %d rounds over %.1f s)\n",
      median(own, r), median(base, r), median(ratio, r), r, to - from
    if (crtShown) printf "CPU, mode 12, crt     %.2f %% of one core, %.2f x the sharp window (medians of %d rounds)\n",
      median(crt, r), median(crtRatio, r), r
    printf "pictures shown       %d (%.1f a second), %.2f ms each on average, %.2f ms at most",
      shows, shows / (to - from), 1000 * took / shows, 1000 * worst
    if (rowsKnown) printf ", %.0f rows of the picture each on average", rows / shows
    printf "\n"
    printf "window thread        %.2f %% of one core (median of %d rounds), %.2f ms of its CPU a picture shown\n",
      median(thread, r), r, threadNs / 1e6 / shows
    printf "start to first menu  %.1f ms\n", 1000 * (first - started)
    printf "peak memory (VmHWM)  %.1f MB\n", peak / 1024
    printf "retrace interval     mean %.4f ms over %d, period %.4f ms (%+.3f %%), longest %.2f ms, %d missed (over 1.5 periods)\n",
      1000 * mean, n, 1000 * period, 100 * (mean - period) / period, 1000 * longest, late
    printf "key to its picture   mean %.1f ms (%.2f periods), at most %.1f ms (%.2f) over %d keys\n",
      1000 * lat / m, lat / m / period, 1000 * latmax, latmax / period, m
  }' "$rounds_file" "$log"
if [[ -n $record ]]; then
  file=$(find "$work/home" -name 'vantimor-*.*' | head -n 1)
  printf 'recording            %s, %s bytes\n' "${recording#saved the recording $work/home/}" "$(stat -c %s "$file")"
fi
