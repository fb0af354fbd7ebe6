#!/usr/bin/env bash
# The window's picture keys under a virtual X server: F9 saves the menu as the
# headless runner captures it, at the mode's resolution and as the monitor
# shows it at 1600 x 1200 (its --frames-shape monitor picture of that height),
# whatever the window's size, in each look that F7 gives (the runner's
# --scaling of it); --screenshot-height sets that height; F10 twice records
# (with --record-format webp) an animated WebP whose first picture is that
# same menu, at 640 x 480, and by default a VP9 video whose first picture,
# decoded by ffmpeg, is it within 34 dB; no key of these reaches the program. A picture folder that cannot be written is reported on
# standard error and the cube goes on turning.
source "$(dirname "$0")/desktop_common.bash"
need_x_tools
for tool in webpmux dwebp webpinfo; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (webp)"
done
need_ffprobe

headless_capture menu 0.5
printf '' >"$work/none.keys"
"$headless" run --keys "$work/none.keys" --until 0.5 --frames "$work/ref-monitor" --frames-shape monitor >/dev/null
cp "$work/ref-monitor/$(ls "$work/ref-monitor" | sort | tail -n 1)" "$work/ref-menu-monitor.png"
# monitor_reference LOOK HEIGHT: the runner's menu at the monitor's shape, as ref-LOOK-HEIGHT.png.
monitor_reference() {
  local name=ref-$1-$2
  "$headless" run --keys "$work/none.keys" --until 0.5 --frames "$work/$name" --frames-shape monitor \
    --animation-height "$2" --scaling "$1" >/dev/null || fail "vantimor-headless run --scaling $1 failed"
  cp "$work/$name/$(ls "$work/$name" | sort | tail -n 1)" "$work/$name.png"
}
# The looks as F7 cycles them, the first (sharp) the window's default.
looks=(sharp pixel crt)
for look in "${looks[@]}"; do monitor_reference "$look" 1200; done
monitor_reference pixel 300
monitor_reference pixel 480
monitor_reference pixel 600

same_picture() {
  local n
  n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ $n == 0 ]] || fail "$3: $n pixels differ"
}
# The 640 x 480 window shows the menu as the runner's 4:3 capture has it.
shows_monitor_menu() {
  shot "$1"
  local n
  n=$(differing "$work/$1.png" "$work/ref-menu-monitor.png")
  why="$n pixels differ"
  ((n * 10000 <= 640 * 480))
}
expect_monitor_menu() { within "${2:-the window ($1) does not show the menu}" shows_monitor_menu "$1"; }
size_of() { identify -format '%wx%h' "$1"; }
count() { find "$1" -name "$2" | wc -l; }

# pictures_at_least N: the picture folder holds N PNG files or more, counted afresh.
pictures_at_least() {
  local n
  n=$(count "$pictures" '*.png')
  why="$n PNG files in $pictures"
  ((n >= $1))
}

export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
pictures=$HOME/Pictures
start_x
start_vantimor "$vantimor" --window 640x480 --record-format webp
expect_monitor_menu menu

xdotool key F9
wait_for_stderr "saved the screenshot"
raw=$(find "$pictures" -name 'vantimor-*.png' ! -name '*-monitor.png')
[[ $(wc -l <<<"$raw") == 1 && -f $raw ]] || fail "no screenshot in $pictures: $(ls -A "$pictures" 2>&1)"
monitor_file=${raw%.png}-monitor.png
[[ -f $monitor_file ]] || fail "no $(basename "$monitor_file") beside $(basename "$raw")"
[[ $(basename "$raw") =~ ^vantimor-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] || fail "the name $(basename "$raw")"
[[ $(size_of "$raw") == 720x400 ]] || fail "the screenshot is $(size_of "$raw"), not 720x400"
same_picture "$raw" "$work/ref-menu.png" "the screenshot and the runner's capture"
[[ $(size_of "$monitor_file") == 1600x1200 ]] || fail "the monitor picture is $(size_of "$monitor_file")"
same_picture "$monitor_file" "$work/ref-sharp-1200.png" "the monitor picture and the runner's at 4:3"

# A second screenshot in the same second takes the next name, the first stays.
cp "$raw" "$work/first.png"
xdotool key F9
within "a second screenshot" pictures_at_least 4
cmp -s "$raw" "$work/first.png" || fail "the second screenshot changed the first"

# F7 gives each look in turn, said on standard error; F9 saves the monitor in it.
times_said() { grep -cF -- "$1" "$work/stderr" || true; }
said_again() { (($(times_said "$1") > $2)); }
next_look() {
  local said="the monitor's look is now $1" before
  before=$(times_said "$said")
  xdotool key F7
  within "no \"$said\" on standard error" said_again "$said" "$before"
}
newest_monitor() { ls -t "$pictures"/*-monitor.png | head -n 1; }
for look in "${looks[@]:1}" sharp; do
  next_look "$look"
  before=$(times_said "saved the screenshot")
  xdotool key F9
  within "no screenshot in the look $look" said_again "saved the screenshot" "$before"
  same_picture "$(newest_monitor)" "$work/ref-$look-1200.png" "the monitor picture in the look $look"
done

xdotool key F10
wait_for_stderr "recording (F10 saves it in $pictures)"
[[ -z $(find "$pictures" -name "vantimor-*.webp") ]] || fail "a file shows while recording: $(ls -A "$pictures")"
xdotool type x  # a second picture: the aspect setting changes
shot_after_change_above_notices menu-x menu
xdotool key F10
wait_for_stderr "saved the recording"
recording=$(find "$pictures" -name 'vantimor-*.webp')
[[ $(wc -l <<<"$recording") == 1 && -f $recording ]] || fail "no recording in $pictures: $(ls -A "$pictures")"
[[ -z $(find "$pictures" -name '*.part') ]] || fail "a temporary is left: $(ls -A "$pictures")"
webpinfo -quiet "$recording" >/dev/null || fail "the recording is not a sound WebP"
webpmux -info "$recording" | grep -q 'Canvas size: 640 x 480' || fail "the recording is not 640 x 480"
webpmux -get frame 1 "$recording" -o "$work/first-frame.webp" >/dev/null 2>&1 ||
  fail "the recording has not two pictures: $(webpmux -info "$recording")"
dwebp -quiet "$work/first-frame.webp" -o "$work/first-frame.png"
same_picture "$work/first-frame.png" "$work/ref-menu-monitor.png" "the recording's first picture"

# The picture keys never reached the program: three more x bring the first
# aspect setting back, and 7 still starts mode 12.
xdotool type xxx
expect_monitor_menu menu-after "the menu did not come back to its first aspect setting"
xdotool type 7
shot_after_change cube menu-after
expect_cube cube 640 480 12 take
xdotool key Return
expect_monitor_menu menu-end
xdotool key Escape
expect_exit 0

# --screenshot-height and --scaling choose the monitor picture's size and first look.
start_vantimor "$vantimor" --window 800x600 --scaling pixel --screenshot-height 300
shows_pixel_menu() {
  shot menu-pixel
  local n
  n=$(differing "$work/menu-pixel.png" "$work/ref-pixel-600.png")
  why="$n pixels differ"
  ((n * 10000 <= 800 * 600))
}
within "the 800 x 600 window does not show the menu in the look pixel" shows_pixel_menu
before=$(count "$pictures" '*-monitor.png')
xdotool key F9
wait_for_stderr "saved the screenshot"
(($(count "$pictures" '*-monitor.png') > before)) || fail "no new monitor picture at 300 pixels high"
[[ $(size_of "$(newest_monitor)") == 400x300 ]] || fail "the monitor picture is $(size_of "$(newest_monitor)"), not 400x300"
same_picture "$(newest_monitor)" "$work/ref-pixel-300.png" "the 300 pixels high monitor picture in the look pixel"
# F10 records WebM by default.
xdotool key F10
wait_for_stderr "recording (F10 saves it in $pictures)"
xdotool key F10
wait_for_stderr "saved the recording"
video=$(find "$pictures" -name 'vantimor-*.webm')
[[ $(wc -l <<<"$video") == 1 && -f $video ]] || fail "no WebM recording by default: $(ls -A "$pictures")"
sound_recording "$video" || fail "$why"
ffmpeg -v error -i "$video" -frames:v 1 "$work/video-first.png" || fail "ffmpeg does not decode $video"
psnr=$(compare -metric PSNR "$work/video-first.png" "$work/ref-pixel-480.png" null: 2>&1) || true
awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 34) }' ||
  fail "the video's first picture is $psnr dB from the menu in the look pixel"
xdotool key Escape
expect_exit 0

# A picture folder below a file cannot be made: said on standard error, and the cube turns on.
echo "not a folder" >"$work/file"
mkdir -p "$work/config"
printf 'XDG_PICTURES_DIR="%s/file/pictures"\n' "$work" >"$work/config/user-dirs.dirs"
export XDG_CONFIG_HOME=$work/config
start_vantimor "$vantimor" --window 640x480
expect_monitor_menu menu2
xdotool type 7
shot_after_change cube2 menu2
expect_cube cube2 640 480 12 take
xdotool key F9
wait_for_stderr "no screenshot saved: cannot create the folder $work/file/pictures"
xdotool key F10
wait_for_stderr "cannot record: cannot create the folder $work/file/pictures"
expect_turning cube2
alive
xdotool key Return
expect_monitor_menu menu2-end
xdotool key Escape
expect_exit 0
