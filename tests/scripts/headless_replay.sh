#!/usr/bin/env bash
# vantimor-headless replay: the committed file that draws in every mode runs,
# writes captures of the right sizes, and its trace replays to itself; an
# operation's error is the fatal error report with exit status 1.
set -euo pipefail
headless="$VANTIMOR_BUILD_DIR/vantimor-headless"
data="$VANTIMOR_SOURCE_DIR/tests/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# png_size FILE: "WIDTH HEIGHT" from the PNG header.
png_size() {
  [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || { echo "not a PNG"; return; }
  od -An -tu4 --endian=big -j16 -N8 "$1" | xargs
}

"$headless" replay "$data/every_mode.jsonl" --frames "$work/frames" --trace "$work/trace.jsonl" \
  2>"$work/err" || fail "every_mode.jsonl: exit $?: $(cat "$work/err")"

# One capture at each retrace (text, modes 1 2 7 8, mode 9 on page 0, 1, 0, modes 11 12) and
# one at the end, back in the text mode.
expected=("720 400" "320 200" "640 200" "320 200" "640 200" "640 350" "640 350" "640 350"
          "640 480" "640 480" "720 400")
mapfile -t files < <(ls "$work/frames")
((${#files[@]} == ${#expected[@]})) || fail "${#files[@]} captures, wanted ${#expected[@]}: ${files[*]}"
for i in "${!expected[@]}"; do
  name=$(printf '%06d.png' $((i + 1)))
  [[ ${files[$i]} == "$name" ]] || fail "capture $((i + 1)) is named ${files[$i]}"
  size=$(png_size "$work/frames/$name")
  [[ $size == "${expected[$i]}" ]] || fail "$name is $size, wanted ${expected[$i]}"
done

# The trace: every call of the file, a capture line for each picture, the exit last.
calls=$(grep -c '"op"' "$data/every_mode.jsonl")
[[ $(grep -c '"op"' "$work/trace.jsonl") == "$calls" ]] || fail "the trace has not all $calls calls"
[[ $(grep -c '^{"capture":"[0-9]\{6\}\.png","time":[0-9.e-]*}$' "$work/trace.jsonl") == "${#expected[@]}" ]] ||
  fail "the trace has not ${#expected[@]} capture lines"
[[ $(tail -n 1 "$work/trace.jsonl") == '{"exit":0}' ]] || fail "the trace does not end with the exit"

# A trace of replayable calls replays to itself, pictures included.
"$headless" replay "$work/trace.jsonl" --trace "$work/again.jsonl" --frames "$work/again"
cmp -s "$work/trace.jsonl" "$work/again.jsonl" || fail "the replayed trace differs"
for f in "${files[@]}"; do
  cmp -s "$work/frames/$f" "$work/again/$f" || fail "the replayed $f differs"
done

# An error of the PC: a tile of no bytes.
printf '{"op":"setDisplayMode","args":[12]}\n{"op":"tileFill","args":[0,0,"",15]}\n' >"$work/empty.jsonl"
set +e
"$headless" replay "$work/empty.jsonl" --trace - --frames "$work/fatal" >"$work/fatal.jsonl" 2>"$work/fatal.err"
status=$?
set -e
((status == 1)) || fail "an empty tile: exit $status, wanted 1"
grep -qx '{"fatal":"Illegal function call"}' "$work/fatal.jsonl" || fail "no fatal line"
grep -q 'Illegal function call in module VANTIMOR at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$work/fatal.err" ||
  fail "no fatal error report on standard error: $(cat "$work/fatal.err")"
[[ $(tail -n 1 "$work/fatal.jsonl") == '{"exit":1}' ]] || fail "the fatal trace does not end with exit 1"
# The report's wait for a key is captured, then the end.
[[ $(ls "$work/fatal" | wc -l) == 2 ]] || fail "the fatal run has not 2 captures"
echo "replay checks passed"
