#!/usr/bin/env bash
# Both programs from the keyboard: in Sonteva, Page Up twice and Up from 120 set the same beat
# as ">>", ">>" and ">" do, Space starts and stops it, and the wheel over the tempo number
# steps the tempo; in Metronome, Space starts and stops the same beat as START does. While
# running, TAP shows a greyed caption.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# Two runs at one tempo agree on their mean interval within 1.2 ms, though a loaded machine may
# shift a beat at either end of a short run; the next tempo up or down at 141 lies 2.7 ms away.

# Records a run that the START action starts and the STOP action ends, SECONDS long, with a
# screenshot of WINDOW into SHOT halfway; leaves the onset figures in ONSETS.
# Usage: run_and_record FILE SECONDS START STOP WINDOW SHOT
run_and_record() {
  local file=$1 seconds=$2 start=$3 stop=$4 window=$5 shot=$6
  start_recording "$file"
  sleep 0.3
  eval "$start"
  sleep "$((seconds / 2))"
  screenshot "$shot" "$window"
  sleep "$((seconds - seconds / 2))"
  eval "$stop"
  sleep 0.7
  stop_recording
  read_onsets "$onsets" "$file"
}

# Beats counted in a recording made while nothing should play.
expect_silence() {
  read_onsets "$onsets" "$1"
  holds 'count == 0' count="${ONSETS[count]}" || fail "${ONSETS[count]} beats after STOP in $(basename "$1")"
}

start_session

start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the Sonteva window did not open"
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true

# 120 -> 141 with the keys; Space starts and stops.
xdotool key --window "$window" Page_Up Page_Up Up
run_and_record "$E2E_ARTIFACTS/sonteva-keys.wav" 6 'xdotool key --window "$window" space' \
  'xdotool key --window "$window" space' "$window" "$E2E_ARTIFACTS/sonteva-running.png"
by_keys=${ONSETS[mean]}
holds 'count >= 12 && count <= 15' count="${ONSETS[count]}" || fail "${ONSETS[count]} beats in 6 s at 141"
start_recording "$E2E_ARTIFACTS/sonteva-after-space.wav"
sleep 2
stop_recording
expect_silence "$E2E_ARTIFACTS/sonteva-after-space.wav"

# Back to 120 with the wheel (21 notches down over the tempo number), then 141 with the buttons.
xdotool mousemove --window "$window" 430 218
for _ in $(seq 21); do xdotool click 5; done
sleep 0.3
screenshot "$E2E_ARTIFACTS/sonteva-wheel-120.png" "$window"
click_in_window "$window" 528 218
click_in_window "$window" 528 218
click_in_window "$window" 496 218
run_and_record "$E2E_ARTIFACTS/sonteva-buttons.wav" 6 'click_in_window "$window" 668 463' \
  'click_in_window "$window" 668 463' "$window" "$E2E_ARTIFACTS/sonteva-running-buttons.png"
by_buttons=${ONSETS[mean]}
holds 'k - b < 1.2 && b - k < 1.2' k="$by_keys" b="$by_buttons" ||
  fail "the keys gave beats every $by_keys ms, the buttons every $by_buttons ms"
stop_program

start_program "$program_dir/Metronome"
window=$(wait_for_window "Tiktavo Metronom") || fail "the Metronome window did not open"
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
run_and_record "$E2E_ARTIFACTS/metronome-space.wav" 5 'xdotool key --window "$window" space' \
  'xdotool key --window "$window" space' "$window" "$E2E_ARTIFACTS/metronome-running.png"
by_space=${ONSETS[mean]}
holds 'count >= 9 && count <= 11' count="${ONSETS[count]}" || fail "${ONSETS[count]} beats in 5 s at 120"
start_recording "$E2E_ARTIFACTS/metronome-after-space.wav"
sleep 2
stop_recording
expect_silence "$E2E_ARTIFACTS/metronome-after-space.wav"
run_and_record "$E2E_ARTIFACTS/metronome-start.wav" 5 'click_in_window "$window" 106 452' \
  'click_in_window "$window" 106 452' "$window" "$E2E_ARTIFACTS/metronome-running-start.png"
holds 'k - b < 1.2 && b - k < 1.2' k="$by_space" b="${ONSETS[mean]}" ||
  fail "Space gave beats every $by_space ms, START every ${ONSETS[mean]} ms"
e2e_log "passed"
