#!/usr/bin/env bash
# The window's notices under Xvfb and openbox, on both ways pictures reach the
# screen (the window surface; SDL's software renderer): after F9 a notice of
# the files saved shows over the foot of the monitor and nowhere else; a
# screenshot saved while one shows has none of it (its pictures are the
# runner's); once its time is over the window's picture is exactly the one
# before; a recording made while notices showed has none of them in any frame,
# and its end's notice gives the length; a settings file's problem gives a
# notice naming the file and the line. What the notices say and when they go
# comes from the timing log (VANTIMOR_TIMING_LOG), which changes nothing the
# window does.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
for tool in webpmux dwebp; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (webp)"
done

printf '' >"$work/none.keys"
# reference NAME HEIGHT [KEY LINES...]: the runner's last monitor picture, as ref-NAME.png.
reference() {
  local name=ref-$1 height=$2
  shift 2
  printf '%s\n' "$@" >"$work/$name.keys"
  "$headless" run --keys "$work/$name.keys" --until 0.5 --frames "$work/$name" --frames-shape monitor \
    --animation-height "$height" >/dev/null || fail "vantimor-headless run for $name failed"
  cp "$work/$name/$(ls "$work/$name" | sort | tail -n 1)" "$work/$name.png"
}
reference menu 480
reference menu-x 480 "0.1 x"
reference menu-1200 1200
headless_capture raw 0.5

export HOME=$work/home
mkdir -p "$HOME"
pictures=$HOME/Pictures
log=$work/timing.log
export VANTIMOR_TIMING_LOG=$log
start_x
start_window_manager openbox

lines() { grep -c "^$1 " "$log" || true; }
same() {
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  why="$n pixels differ"
  [[ $n == 0 ]]
}
# The window shows exactly the picture `base`: no notice is over it.
shows_base() { shot now && same "$work/now.png" "$work/base.png"; }
# Only the monitor's foot differs from `base`: the top three quarters are the same.
top_of() { convert "$work/$1.png" -crop 640x360+0+0 +repage "$work/$1-top.png"; }
notice_over_base() {
  shot notice
  (($(differing "$work/notice.png" "$work/base.png" 0) > 0)) || return 1
  top_of notice
  same "$work/notice-top.png" "$work/base-top.png" || fail "$path: the notice reaches above the monitor's foot ($why)"
}
# notice_seen GONE: the window shows a notice, or its time ended (more than
# GONE "notice-gone" lines) before a picture caught it: `missed`.
missed=""
notice_seen() {
  notice_over_base && return 0
  if (($(lines notice-gone) > $1)); then missed=1; return 0; fi
  return 1
}
# expect_notice_after KEY: KEY gives a notice that the window shows; the key is
# pressed again when the notice's time ended before a picture of the window
# was taken (a loaded machine), up to five times.
expect_notice_after() {
  local try gone said
  for try in 1 2 3 4 5; do
    within "$path: a notice stays over the window" notices_ended
    gone=$(lines notice-gone) said=$(lines notice)
    xdotool key "$1"
    within "$path: no notice after $1 in the timing log" more_lines notice "$said"
    missed=""
    within "$path: no notice shows in the window after $1" notice_seen "$gone"
    [[ -z $missed ]] && return 0
  done
  fail "$path: each notice after $1 ended before a picture of the window was taken"
}
on_stderr_more() { (($(grep -c "saved the screenshot" "$work/stderr" || true) > $1)); }
more_lines() { (($(lines "$1") > $2)); }
# The log's last word on notices: one shows (a new one replaces the one before
# without an end of its own), or none does.
notice_showing() { [[ $(grep -E '^notice(-gone)? ' "$log" | tail -n 1) == "notice "* ]]; }
notices_ended() { ! notice_showing; }
newest() { ls -t "$pictures"/$1 | head -n 1; }
# The last notice's text.
last_notice() { grep '^notice ' "$log" | tail -n 1 | cut -d' ' -f3-; }

cases=("surface;-" "renderer software;software")
for c in "${cases[@]}"; do
  IFS=';' read -r path driver <<<"$c"
  if [[ $driver == - ]]; then unset SDL_RENDER_DRIVER; else export SDL_RENDER_DRIVER=$driver; fi
  rm -f "$log"
  start_vantimor "$vantimor" --window 640x480 --record-format webp --no-config
  shows_menu() { shot base && (($(differing "$work/base.png" "$work/ref-menu.png") * 10000 <= 640 * 480)); }
  within "$path: the window does not show the menu" shows_menu
  top_of base
  grep -q "^path [^ ]* $path" "$log" || fail "$path: the pictures went by $(grep '^path' "$log")"

  expect_notice_after F9
  [[ $(last_notice) =~ ^saved\ (vantimor-[0-9-]+\.png)\ and\ (vantimor-[0-9-]+-monitor\.png)$ ]] ||
    fail "$path: the notice says '$(last_notice)'"
  [[ -f $pictures/${BASH_REMATCH[1]} && -f $pictures/${BASH_REMATCH[2]} ]] || fail "$path: the notice names no saved file"

  # A screenshot while a notice shows: its pictures are the runner's, none of the notice.
  for try in 1 2 3 4 5; do
    notice_showing || expect_notice_after F9
    gone=$(lines notice-gone) saved=$(grep -c "saved the screenshot" "$work/stderr" || true)
    xdotool key F9
    within "$path: no second screenshot" on_stderr_more "$saved"
    (($(lines notice-gone) == gone)) && break  # the notice before still showed when it was saved
    ((try < 5)) || fail "$path: no screenshot was saved while a notice showed"
  done
  same "$(newest '*-monitor.png')" "$work/ref-menu-1200.png" || fail "$path: the F9 monitor picture: $why"
  same "$(newest '*[0-9].png')" "$work/ref-raw.png" || fail "$path: the F9 picture: $why"

  # Its time over, the window is exactly as it was.
  within "$path: the window does not come back to its picture without the notice" shows_base
  notices_ended || fail "$path: the window is back but the log has no end of the notice"

  # F10 starts a recording with a notice; x changes the picture while it shows.
  for try in 1 2 3 4 5; do
    within "$path: a notice stays over the window" notices_ended
    gone=$(lines notice-gone) presents=$(lines present)
    xdotool key F10
    wait_for_stderr "recording (F10 saves it in"
    xdotool type x
    within "$path: x does not reach the window" more_lines present "$presents"
    xdotool key F10
    wait_for_stderr "saved the recording"
    (($(lines notice-gone) == gone)) && break  # x's picture was recorded under the notice
    ((try < 5)) || fail "$path: the notice ended each time before x's picture"
    xdotool type xxx  # back to the first aspect setting
    rm -f "$pictures"/*.webp
    : >"$work/stderr"
  done
  [[ $(last_notice) =~ ^saved\ vantimor-[0-9-]+\.webp\ \(([0-9]+\.[0-9])\ s\)$ ]] ||
    fail "$path: the recording's notice says '$(last_notice)'"
  recording=$(newest '*.webp')
  # Each frame is the part that changed, put over the picture before (opaque, no blending).
  webpmux -info "$recording" | awk '$1 ~ /^[0-9]+:$/ {print $1 + 0, $5, $6}' >"$work/frames"
  (($(wc -l <"$work/frames") >= 2)) || fail "$path: the recording has not two frames: $(webpmux -info "$recording")"
  while read -r f x y; do
    webpmux -get frame "$f" "$recording" -o "$work/frame.webp" >/dev/null 2>&1 || fail "$path: no frame $f"
    dwebp -quiet "$work/frame.webp" -o "$work/frame.png"
    if ((f == 1)); then cp "$work/frame.png" "$work/whole.png"; else
      convert "$work/whole.png" "$work/frame.png" -geometry "+$x+$y" -composite "$work/whole.png"
    fi
    same "$work/whole.png" "$work/ref-menu.png" || same "$work/whole.png" "$work/ref-menu-x.png" ||
      fail "$path: frame $f of the recording is neither the menu nor the menu after x: $why"
  done <"$work/frames"
  xdotool key Escape
  expect_exit 0
  rm -f "$pictures"/*
  : >"$work/stderr"
done

# A settings file with a bad line: the notice names the file, the line and the setting, as standard error does.
unset SDL_RENDER_DRIVER
rm -f "$log"
mkdir -p "$work/config/vantimor"
conf=$work/config/vantimor/vantimor.conf
printf '# mine\nscaling = "blurry"\n' >"$conf"
start_vantimor "$vantimor" --window 640x480
within "no notice at the start" more_lines notice 0
message=$(grep -o "$conf:2: .*" "$work/stderr") || fail "no message on standard error: $(cat "$work/stderr")"
[[ $(last_notice) == "$message" ]] || fail "the notice says '$(last_notice)', standard error '$message'"
[[ $message == *scaling* ]] || fail "the message does not name the setting: $message"
xdotool key Escape
expect_exit 0
echo "PASS $test_name"
