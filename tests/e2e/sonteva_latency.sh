#!/usr/bin/env bash
# Sonteva on a sink with a large latency, as Bluetooth headphones have: a tunnel into the
# session's null sink, whose buffer and the stream's own come to about 300 ms. At tempo 120 the
# first beat still comes one interval after START; at 271, whose interval is shorter than the
# latency, it comes as early as the latency allows, and every beat after it follows at the
# interval, none doubled, none cut.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session
pactl load-module module-tunnel-sink-new server="$PULSE_SERVER" sink="$E2E_SINK" sink_name=far >/dev/null
export PULSE_SINK=far
start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
sleep 1

# Plays a run of SECONDS into FILE and checks its beats every INTERVAL ms, MIN to MAX of them;
# leaves in FIRST_DELAY the milliseconds from the press to the first beat.
run_far() {
  local file=$1 seconds=$2 interval=$3 min=$4 max=$5 began pressed
  start_recording "$file"
  began=$(now_ms)
  sleep 0.5
  click_in_window "$window" 668 463
  pressed=$(now_ms)
  sleep "$seconds"
  click_in_window "$window" 668 463
  sleep 1.5
  stop_recording
  expect_steady_beats "$onsets" "$file" "$interval" "$min" "$max"
  FIRST_DELAY=$(awk -v first="${ONSETS[first]}" -v pressed="$pressed" -v began="$began" \
    'BEGIN { printf "%.0f", first - (pressed - began) }')
}

run_far "$E2E_ARTIFACTS/far-120.wav" 8 500 15 17
holds 'delay > 350 && delay < 700' delay="$FIRST_DELAY" ||
  fail "at tempo 120 the first beat came $FIRST_DELAY ms after START"
e2e_log "tempo 120: the first beat $FIRST_DELAY ms after START"

drag_in_window "$window" 152 141 0 165 33
run_far "$E2E_ARTIFACTS/far-271.wav" 8 221.402 34 38
holds 'delay > 221 && delay < 800' delay="$FIRST_DELAY" ||
  fail "at tempo 271 the first beat came $FIRST_DELAY ms after START"
e2e_log "passed: tempo 271, the first beat $FIRST_DELAY ms after START, the beats steady"
