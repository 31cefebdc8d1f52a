#!/usr/bin/env bash
# The plain Metronome: started by releasing the mouse on START, it beats every 500 ms (tempo 120).
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session
start_program "$program_dir/Metronome"
window=$(wait_for_window "^Tiktavo Metronom$") || fail "the window did not open"
sleep 1
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 308x508 ] || fail "the client area is $size, not 308x508"
screenshot "$E2E_ARTIFACTS/rest.png" "$window"

start_recording "$E2E_ARTIFACTS/tempo120.wav"
xdotool mousemove --sync --window "$window" 106 452 mousedown 1
sleep 1
xdotool mouseup 1
sleep 4
screenshot "$E2E_ARTIFACTS/running.png" "$window"
sleep 16
click_in_window "$window" 106 452
sleep 0.5
stop_recording
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/tempo120.wav" 500 38 42
# The press alone started nothing: the first beat follows the release.
holds 'first > 1400' first="${ONSETS[first]}" || fail "a beat sounded before the button was released"
e2e_log "passed"
