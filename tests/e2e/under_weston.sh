#!/usr/bin/env bash
# Both programs under weston, a Wayland compositor. The Metronome as a Wayland client, where
# the user chose Wayland (QT_QPA_PLATFORM=wayland): the window appears, drags on its picture
# with the left and the right button move it by the pointer's travel, Down twice sets 118 and
# Space starts and stops the beats, and a drag from START leaves the window where it is. Sonteva
# started as in a Wayland session with nothing chosen: it goes to XWayland, and there too a drag
# on the picture with the left, the right and the middle button moves it, the keys set the tempo
# and the beats play. After every drag the pointer goes on with the button up, and the window
# stays.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# Waits up to 20 s for a window box WIDTH x HEIGHT on the screen; leaves it in BOX (left top
# width height) and the screenshot in FILE.
wait_for_box() {
  local width=$1 height=$2 file=$3 tries=40
  while :; do
    read -r -a BOX < <(weston_window_box "$file")
    [ "${BOX[2]}x${BOX[3]}" = "${width}x$height" ] && return 0
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no $width x $height window under weston (the screen shows ${BOX[2]}x${BOX[3]})"
    sleep 0.5
  done
}

# Drags with BUTTON from X,Y on the screen by DX,DY in ten moves, then takes the pointer on by
# as much again with the button up (a window must not follow it then).
drag_on_screen() {
  local button=$1 x=$2 y=$3 dx=$4 dy=$5 step
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown "$button"
  for step in $(seq 1 10); do
    xdotool mousemove $((x + dx * step / 10)) $((y + dy * step / 10))
    sleep 0.05
  done
  xdotool mouseup "$button"
  sleep 0.3
  for step in $(seq 1 5); do
    xdotool mousemove $((x + dx + dx * step / 5)) $((y + dy + dy * step / 5))
    sleep 0.05
  done
  sleep 0.5
}

# Fails unless the window box moved from BOX by DX,DY; the new box is left in BOX.
expect_moved() {
  local dx=$1 dy=$2 what=$3 file=$4 left=${BOX[0]} top=${BOX[1]} width=${BOX[2]} height=${BOX[3]}
  read -r -a BOX < <(weston_window_box "$file")
  [ "${BOX[2]}x${BOX[3]}" = "${width}x$height" ] || fail "$what: the window changed its size to ${BOX[2]}x${BOX[3]}"
  [ "$((BOX[0] - left)),$((BOX[1] - top))" = "$dx,$dy" ] ||
    fail "$what moved the window by $((BOX[0] - left)),$((BOX[1] - top)), not by $dx,$dy"
}

# Two Down keys from 120 make 118: a beat every 60000 / 118 ms. Records the Space key's run
# into FILE; the Space key that ends it too.
expect_keys_and_beats() {
  local file=$1 shot=$2
  xdotool key Down Down
  sleep 0.5
  start_recording "$file"
  xdotool key space
  sleep 3
  screenshot "$shot"
  sleep 3
  xdotool key space
  sleep 0.7
  stop_recording
  expect_steady_beats "$onsets" "$file" 508.4746 9 14
}

# True when XWayland shows a window whose title matches NAME.
on_xwayland() { DISPLAY=$XWAYLAND_DISPLAY xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

start_session
start_weston

# The Metronome on Wayland itself. Its window without the toolkit's own frame, so that its box
# on the screen is its inside.
QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1 start_program "$program_dir/Metronome"
metronome=$PROGRAM_PID
wait_for_box 308 508 "$E2E_ARTIFACTS/wayland-start.png"
on_xwayland "^Tiktavo Metronom$" && fail "the Metronome went to XWayland although Wayland was chosen"
# The picture at 40,300, once with the left button and back part of the way with the right.
drag_on_screen 1 $((BOX[0] + 40)) $((BOX[1] + 300)) 80 50
expect_moved 80 50 "a drag on the picture" "$E2E_ARTIFACTS/wayland-dragged.png"
drag_on_screen 3 $((BOX[0] + 40)) $((BOX[1] + 300)) -40 -20
expect_moved -40 -20 "a drag on the picture with the right button" "$E2E_ARTIFACTS/wayland-dragged-right.png"
expect_keys_and_beats "$E2E_ARTIFACTS/wayland-keys.wav" "$E2E_ARTIFACTS/wayland-running.png"
# From START the drag leaves the button before the release, which therefore starts nothing.
drag_on_screen 1 $((BOX[0] + 106)) $((BOX[1] + 452)) 0 -40
expect_moved 0 0 "a drag from START" "$E2E_ARTIFACTS/wayland-start-dragged.png"
stop_program "$metronome"

# Sonteva as a Wayland session starts it: it asks for XWayland, where its window can be kept
# above the others.
unset QT_QPA_PLATFORM
XDG_SESSION_TYPE=wayland DISPLAY=$XWAYLAND_DISPLAY start_program "$program_dir/Sonteva"
sonteva=$PROGRAM_PID
e2e_wait_until 20 on_xwayland "Tiktavo Sonteva" || fail "Sonteva did not open on XWayland"
read -r width height < <(DISPLAY=$XWAYLAND_DISPLAY xwininfo -id "$(DISPLAY=$XWAYLAND_DISPLAY xdotool search \
  --onlyvisible --name "Tiktavo Sonteva" | head -n 1)" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
sleep 1
read -r -a BOX < <(weston_window_box "$E2E_ARTIFACTS/xwayland-start.png")
# The point X,Y of Sonteva's inside on the screen. Weston frames the window with equal margins
# left, right and below, and its title bar above.
inside() {
  local margin=$(((BOX[2] - width) / 2))
  echo $((BOX[0] + margin + $1)) $((BOX[1] + BOX[3] - height - margin + $2))
}
e2e_log "Sonteva's inside ${width}x$height at $(inside 0 0)"
read -r x y < <(inside 60 300)
drag_on_screen 1 "$x" "$y" 80 50
expect_moved 80 50 "a drag on Sonteva's picture" "$E2E_ARTIFACTS/xwayland-dragged.png"
read -r x y < <(inside 60 300)
drag_on_screen 3 "$x" "$y" -40 -20
expect_moved -40 -20 "a drag on Sonteva's picture with the right button" "$E2E_ARTIFACTS/xwayland-dragged-right.png"
read -r x y < <(inside 60 300)
drag_on_screen 2 "$x" "$y" 30 -20
expect_moved 30 -20 "a drag on Sonteva's picture with the middle button" "$E2E_ARTIFACTS/xwayland-dragged-middle.png"
expect_keys_and_beats "$E2E_ARTIFACTS/xwayland-keys.wav" "$E2E_ARTIFACTS/xwayland-running.png"
stop_program "$sonteva"
e2e_log "passed"
