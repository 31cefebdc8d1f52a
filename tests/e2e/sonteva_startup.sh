#!/usr/bin/env bash
# Sonteva at start-up: without its click sample it says so and ends after OK; beside a running
# instance a second start ends at once without a window; the window itself has its title, its
# fixed size and stays on top.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session

# A copy of the program beside a sound folder that lacks Klack.wav.
mkdir -p "$E2E_DIR/app/Sounds"
cp "$program_dir/Sonteva" "$E2E_DIR/app/"
cp "$program_dir/Sounds/HiHat.wav" "$E2E_DIR/app/Sounds/"
start_program "$E2E_DIR/app/Sonteva"
lonely=$PROGRAM_PID
box=$(wait_for_window "^Tiktavo Sonteva$") || fail "no message box titled Tiktavo Sonteva"
screenshot "$E2E_ARTIFACTS/missing-klack.png" "$box"
if xdotool search --onlyvisible --name "Preview Version" >/dev/null 2>&1; then
  fail "the main window opened although Klack.wav is missing"
fi
# The box may still be settling when it is first found: press OK until the program ends.
for _ in $(seq 10); do
  box=$(wait_for_window "^Tiktavo Sonteva$" 5) || break
  xdotool key --window "$box" Return 2>/dev/null || true
  wait_for_exit "$lonely" 1 2>/dev/null && break
done
wait_for_exit "$lonely" 5 || fail "Sonteva did not end after the message was closed"
# The single-instance lock and its socket go with the program, however it ended.
no_instance_left() {
  local left
  left=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'Sonteva.instance*')
  [ -z "$left" ] || fail "$1 left $left behind"
}
no_instance_left "ending for want of Klack.wav"

# The real program, then a second start beside it.
start_program "$program_dir/Sonteva" --some argument
first=$PROGRAM_PID
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
start_program "$program_dir/Sonteva"
second=$PROGRAM_PID
wait_for_exit "$second" 10 || fail "the second Sonteva did not end at once"
wait "$second" || fail "the second Sonteva ended with an error"
count=$(xdotool search --onlyvisible --name "Tiktavo Sonteva" | wc -l)
[ "$count" = 1 ] || fail "expected one Sonteva window, found $count"
kill -0 "$first" || fail "the first Sonteva ended"

# Title, fixed client size, stay on top.
sleep 1
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 790x509 ] || fail "the client area is $size, not 790x509"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window is not kept on top"
xdotool windowsize "$window" 1000 700
sleep 1
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 790x509 ] || fail "the window was resized to $size"
screenshot "$E2E_ARTIFACTS/sonteva.png" "$window"

# Closing the window while the metronome runs ends the program at once.
click_in_window "$window" 668 463
sleep 2
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
wait_for_exit "$first" 5 || fail "closing the running window did not end Sonteva"
wait "$first" || fail "Sonteva ended with an error when closed while running"
no_instance_left "closing the running window"
e2e_log "passed"
