#!/usr/bin/env bash
# vantimor-headless's output files: written through links, straight to
# /dev/stdout, whole when runs race for one name, refused before anything
# runs when two of them name one file, and nothing left behind by a signal.
set -uo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
parts_left() { find "$work" -name '*.part' | head -n 3; }
cd "$work" || exit 1
printf '0.1 7\n0.6 f\n' >keys

# --- a link is followed; /dev/stdout is written straight ---
echo older >target
ln -s target link
"$headless" run --keys keys --until 0.3 --trace link 2>err || fail "through a link: $(cat err)"
[[ -L link && $(readlink link) == target && $(tail -n 1 target) == '{"exit":0}' ]] ||
  fail "the link was replaced, or its target not written"
"$headless" run --keys keys --until 0.3 --trace /dev/stdout >stdout.jsonl 2>err || fail "/dev/stdout: $(cat err)"
cmp -s target stdout.jsonl || fail "--trace /dev/stdout >FILE did not write FILE's trace"
echo "a first line" >appended.jsonl
"$headless" run --keys keys --until 0.3 --trace /dev/stdout >>appended.jsonl 2>err || fail ">>: $(cat err)"
[[ $(head -n 1 appended.jsonl) == "a first line" ]] && cmp -s target <(tail -n +2 appended.jsonl) ||
  fail "--trace /dev/stdout >>FILE did not append the trace"
echo older >rerun-target
ln -s rerun-target rerun-link
"$headless" rerun target --trace rerun-link 2>err || fail "rerun through a link: $(cat err)"
[[ -L rerun-link && $(readlink rerun-link) == rerun-target ]] && cmp -s target rerun-target ||
  fail "rerun: the link was replaced, or its target not written"

# --- outputs that clash: exit 2 at once, nothing made ---
mkdir existing
clash() {
  local says=$1; shift
  "$headless" "$@" >/dev/null 2>err
  local status=$?
  ((status == 2)) && grep -qF -- "$says" err || fail "$*: exit $status, wanted 2 and '$says': $(cat err)"
}
clash "--trace and --frames name the same file x" run --trace x --frames x
clash "--trace and --frames name the same file existing" run --trace existing --frames existing/../existing/
clash "--trace names a capture of --frames: d/000002.png" run --trace d/000002.png --frames ./d
clash "--trace names a capture of --frames: existing/1234567.png" run --trace existing/1234567.png --frames existing
clash "--keys and --trace name the same file link" run --keys target --trace link
clash "FILE and --trace name the same file stdout.jsonl" replay stdout.jsonl --trace stdout.jsonl
ln -s d dlink
clash "--trace and --frames name the same file d" run --trace dlink --frames d
clash "--trace and --frames name the same file x" rerun target --trace x --frames x
clash "TRACE and --trace name the same file link" rerun target --trace link
clash "--trace names a capture of --frames: d/000002.png" rerun target --trace d/000002.png --frames d
clash "TRACE names a capture of --frames: d/000001.png" rerun d/000001.png --frames d
[[ ! -e x && ! -e d && -z $(ls existing) && -z $(parts_left) ]] || fail "a refused run made files: $(ls -R)"
cmp -s target stdout.jsonl || fail "a refused run changed its input"

# --- runs racing for one trace and one folder: each ends well, and what is
# left under each name is one run's whole output ---
for until in 0.2 0.5 0.9; do
  "$headless" run --keys keys --until "$until" --trace "alone-$until.jsonl" --frames "alone-$until" 2>err ||
    fail "alone: $(cat err)"
done
for round in 1 2 3 4 5 6; do
  pids=()
  for until in 0.2 0.5 0.9; do
    "$headless" run --keys keys --until "$until" --trace shared.jsonl --frames shared 2>"err-$until" &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || fail "round $round, run $i: exit $?: $(cat err-*)"
  done
  matched=0
  for until in 0.2 0.5 0.9; do cmp -s shared.jsonl "alone-$until.jsonl" && matched=1; done
  ((matched)) || fail "round $round: the shared trace is no run's whole trace"
  for f in shared/*.png; do
    [[ $(tail -c 8 "$f" | head -c 4) == IEND ]] || fail "round $round: $f is not a whole PNG"
  done
  [[ -z $(parts_left) ]] || fail "round $round left $(parts_left)"
done

# --- signals: the run ends as the signal ends it, with a word, and leaves no
# temporary file and no trace under its name (an older one stays) ---
# A signal ignored when this script started stays ignored in the runs, as
# the tool keeps it; such a one cannot be tried here.
ignored=$((16#$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status 2>/dev/null || echo 0)))
set -m  # background runs in their own groups, where SIGINT is not ignored
for signal in TERM INT HUP; do
  if ((ignored >> ($(kill -l "$signal") - 1) & 1)); then
    echo "SIG$signal is ignored here: not tried"
    continue
  fi
  for command in run rerun; do
  rm -rf frames
  echo older >signalled.jsonl
  if [[ $command == run ]]; then
    "$headless" run --keys keys --until 100000 --trace signalled.jsonl --frames frames 2>err &
    pid=$!
  else
    # A rerun whose trace is still coming: it waits for the next line.
    rm -f coming
    mkfifo coming
    "$headless" rerun - --trace signalled.jsonl --frames frames <coming 2>err &
    pid=$!
    exec 3>coming
    sed '$d' alone-0.9.jsonl >&3  # all but its exit line
  fi
  deadline=$((SECONDS + 120))
  until [[ -e frames/000003.png ]] || ((SECONDS >= deadline)); do sleep 0.05; done
  kill -s "$signal" "$pid"
  # A run that does not end is a failure, not a hang of the test.
  deadline=$((SECONDS + 120))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && { fail "SIG$signal did not end the $command"; kill -KILL "$pid"; }
  wait "$pid" 2>/dev/null
  status=$?
  [[ $command == rerun ]] && exec 3>&-
  want=$((128 + $(kill -l "$signal")))
  ((status == want)) || fail "$command, SIG$signal: exit $status, wanted $want"
  grep -qx "vantimor-headless: stopped by SIG$signal" err || fail "$command, SIG$signal: no word of it: $(cat err)"
  [[ $(cat signalled.jsonl) == older ]] || fail "$command, SIG$signal: the older trace was replaced"
  [[ -z $(parts_left) ]] || fail "$command, SIG$signal left $(parts_left)"
  done
done
set +m

# A closed pipe and the file size limit are write errors: exit 1, a message.
"$headless" run --keys keys --until 30 --trace - --frames piped 2>err | head -c 100 >/dev/null
status=${PIPESTATUS[0]}
((status == 1)) && grep -q "cannot write the trace standard output: Broken pipe" err ||
  fail "a closed pipe: exit $status: $(cat err)"
(ulimit -f 8; "$headless" run --keys keys --until 30 --trace limited.jsonl 2>err)
status=$?
((status == 1)) && grep -q "cannot write the trace limited.jsonl: File too large" err ||
  fail "the file size limit: exit $status: $(cat err)"
[[ ! -e limited.jsonl && -z $(parts_left) ]] || fail "a failed write left files: $(ls)"

if ((failures > 0)); then
  echo "$failures output check(s) failed"
  exit 1
fi
echo "all output checks passed"
