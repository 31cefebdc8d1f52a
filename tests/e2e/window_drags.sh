#!/usr/bin/env bash
# Drags on the picture under an X11 window manager (openbox), which moves the window for the
# program: with the left and with the right button the window moves by the pointer's travel,
# and once the button is up it stays where it is while the pointer goes on.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# The window's inside on the screen: "left top".
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x, y }'
}

# Drags with BUTTON from X,Y inside WINDOW by DX,DY in ten moves, then takes the pointer on by
# the same again with the button up; fails unless the window moved by DX,DY.
expect_drag() {
  local window=$1 button=$2 x=$3 y=$4 dx=$5 dy=$6 left top step
  read -r left top < <(place "$window")
  xdotool mousemove $((left + x)) $((y + top))
  sleep 0.2
  xdotool mousedown "$button"
  for step in $(seq 1 10); do
    xdotool mousemove $((left + x + dx * step / 10)) $((top + y + dy * step / 10))
    sleep 0.05
  done
  xdotool mouseup "$button"
  sleep 0.3
  for step in $(seq 1 5); do
    xdotool mousemove $((left + x + dx + dx * step / 5)) $((top + y + dy + dy * step / 5))
    sleep 0.05
  done
  sleep 0.5
  read -r new_left new_top < <(place "$window")
  [ "$((new_left - left)),$((new_top - top))" = "$dx,$dy" ] ||
    fail "a drag with button $button by $dx,$dy moved the window by $((new_left - left)),$((new_top - top))"
}

start_session
for program in Metronome Sonteva; do
  if [ "$program" = Metronome ]; then title="^Tiktavo Metronom$"; else title="Tiktavo Sonteva \(Preview Version\)"; fi
  start_program "$program_dir/$program"
  pid=$PROGRAM_PID
  window=$(wait_for_window "$title") || fail "$program: the window did not open"
  sleep 1
  expect_drag "$window" 1 40 300 60 40
  expect_drag "$window" 3 40 300 -50 -30
  expect_drag "$window" 2 40 300 20 -10
  screenshot "$E2E_ARTIFACTS/$program-dragged.png"
  stop_program "$pid"
done
e2e_log "passed"
