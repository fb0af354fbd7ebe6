#!/usr/bin/env bash
# Measures the desktop window under a virtual X server (Xvfb): the CPU it
# takes while the cube turns in mode 12 in a 1280 x 960 window, the time from
# the start to the first picture of the menu, the peak memory, the mean
# interval of the emulated retraces against the mode's period, and the time
# from a key to the first picture that shows its effect.
#   scripts/measure-desktop.sh [--build DIR] [--seconds N] [--keys N] [--trace] [--record]
#     --build DIR   where vantimor was built (default: build)
#     --seconds N   how long the CPU and the retraces are measured (default 10)
#     --keys N      how many keys are timed (default 20)
#     --trace       the window records its session (vantimor --trace), to measure that
#     --record      record the window (F10) while the CPU is measured
# The timings come from vantimor's own log (VANTIMOR_TIMING_LOG=FILE, which
# changes nothing the program does). SDL's own variables are passed on, so
# SDL_RENDER_DRIVER=opengl (say) measures that renderer. Needs Xvfb and
# xdotool (scripts/setup.sh --test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
seconds=10
keys=20
trace=0

record=""
usage() { sed -n '7,12p' "$0" | sed 's/^# \{0,1\}//'; }
while (($#)); do
  case $1 in
    --build) build=${2:?--build needs a directory}; shift 2 ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --keys) keys=${2:?--keys needs a number}; shift 2 ;;
    --trace) trace=1; shift ;;
    --record) record=1; shift ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "measure-desktop.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
[[ $seconds =~ ^[1-9][0-9]*$ && $keys =~ ^[1-9][0-9]*$ ]] || {
  echo "measure-desktop.sh: --seconds and --keys take whole numbers from 1" >&2; exit 2; }
vantimor="$build/vantimor"
[[ -x $vantimor ]] || { echo "measure-desktop.sh: no $vantimor (build it, or give --build)" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure-desktop.sh: $tool is missing (scripts/setup.sh --test)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
pid=""
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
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
# Recordings go to a picture folder of the measurement's own.
mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config VANTIMOR_TIMING_LOG=$log "$vantimor" "${trace_options[@]}" \
  </dev/null >/dev/null 2>"$work/stderr" &
pid=$!
wid=$(timeout 60 xdotool search --sync --all --pid "$pid" --name '^vantimor$' | head -n 1) ||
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

# The CPU of one core while the cube turns, from the process's user and system ticks.
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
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
sleep 1
if [[ -n $record ]]; then
  xdotool key F10
  await_stderr "recording "
fi
cpu_from=$(ticks) wall_from=$EPOCHREALTIME
sleep "$seconds"
cpu_to=$(ticks) wall_to=$EPOCHREALTIME
if [[ -n $record ]]; then
  xdotool key F10
  await_stderr "saved the recording"
  recording=$(grep -o 'saved the recording .*' "$work/stderr")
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

hz=$(getconf CLK_TCK)
awk -v started="$started" -v from="$wall_from" -v to="$wall_to" -v cpu="$((cpu_to - cpu_from))" \
    -v hz="$hz" -v peak="$peak_kb" -v geometry="$geometry" '
  $1 == "path" { path = $0; sub(/^path [^ ]* /, "", path) }
  $1 == "present" {
    if (!first) first = $2
    if ($2 >= from && $2 <= to) { shows++; took += $3; if ($3 > worst) worst = $3 }
  }
  $1 == "retrace" && $2 >= from && $2 <= to {
    if (last) { gap = $2 - last; sum += gap; n++; if (gap > longest) longest = gap }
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
    printf "CPU, mode 12         %.1f %% of one core over %.1f s\n", 100 * cpu / hz / (to - from), to - from
    printf "pictures shown       %d (%.1f a second), %.2f ms each on average, %.2f ms at most\n",
      shows, shows / (to - from), 1000 * took / shows, 1000 * worst
    printf "start to first menu  %.1f ms\n", 1000 * (first - started)
    printf "peak memory (VmHWM)  %.1f MB\n", peak / 1024
    printf "retrace interval     mean %.4f ms over %d, period %.4f ms (%+.3f %%), longest %.2f ms\n",
      1000 * mean, n, 1000 * period, 100 * (mean - period) / period, 1000 * longest
    printf "key to its picture   mean %.1f ms, at most %.1f ms over %d keys (two periods: %.1f ms)\n",
      1000 * lat / m, 1000 * latmax, m, 2000 * period
  }' "$log"
if [[ -n $record ]]; then
  file=$(find "$work/home" -name '*.webp' | head -n 1)
  printf 'recording            %s, %s bytes\n' "${recording#saved the recording $work/home/}" "$(stat -c %s "$file")"
fi
