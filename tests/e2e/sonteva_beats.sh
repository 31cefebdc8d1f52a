#!/usr/bin/env bash
# Sonteva started with a click on START beats every 500 ms (the weight at 131, tempo 120), the first
# beat one interval after the press; after dragging the weight to its lowest place it beats
# every 221.402 ms (tempo 271). Dragging the picture moves the window by the pointer's travel.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session
start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
sleep 1

# START at tempo 120, 30 s.
start_recording "$E2E_ARTIFACTS/tempo120.wav"
recording_began=$(now_ms)
sleep 0.5
click_in_window "$window" 668 463
pressed=$(now_ms)
sleep 5
screenshot "$E2E_ARTIFACTS/running.png" "$window"
sleep 25
click_in_window "$window" 668 463
sleep 1
stop_recording
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/tempo120.wav" 500 58 63
# The first beat: one interval after the press, not at the press.
holds 'first - (pressed - began) > 300 && first - (pressed - began) < 700' first="${ONSETS[first]}" \
  pressed="$pressed" began="$recording_began" || fail "the first beat came at ${ONSETS[first]} ms"
screenshot "$E2E_ARTIFACTS/stopped.png" "$window"

# Drag the weight down to its lowest place (top 296) in 5-pixel steps, then further down,
# where the moves are rejected and the weight stays at 296.
drag_in_window "$window" 152 141 0 165 33
drag_in_window "$window" 152 306 0 30 3
sleep 0.5
screenshot "$E2E_ARTIFACTS/weight-lowest.png" "$window"
start_recording "$E2E_ARTIFACTS/tempo271.wav"
click_in_window "$window" 668 463
sleep 12
click_in_window "$window" 668 463
sleep 0.5
stop_recording
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/tempo271.wav" 221.402 50 56

# Drag the window by its picture.
before=$(xdotool getwindowgeometry "$window" | awk '/Position/ { print $2 }')
drag_in_window "$window" 60 460 100 50 10
sleep 0.5
after=$(xdotool getwindowgeometry "$window" | awk '/Position/ { print $2 }')
holds 'ax - bx == 100 && ay - by == 50' bx="${before%,*}" by="${before#*,}" ax="${after%,*}" ay="${after#*,}" ||
  fail "the window moved from $before to $after, not by 100,50"
e2e_log "passed"
