#!/usr/bin/env bash
# Both programs from the keyboard and the wheel. Sonteva: Page Up twice and Up from 120 show the
# same tempo as ">>", ">>" and ">" (number, word and fader alike) and the beat follows; Space
# starts and stops; 21 notches of the wheel over the tempo number bring it back to 120.
# Metronome: Space starts and stops; Down twice and two notches up over the display come back to
# 120. Screenshots of both while running show TAP greyed.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# The median interval of a recording: on a loaded machine the sound server may stall for a
# moment, which lengthens an interval or two of a short run and moves the mean.
median_interval() {
  "$onsets" --machine --list "$1" | awk -F'[= ]' '/^onset=/ { if (seen) print $2 - last; last = $2; seen = 1 }' |
    sort -n | awk '{ d[NR] = $1 } END { print NR ? ((NR % 2) ? d[(NR + 1) / 2] : (d[NR / 2] + d[NR / 2 + 1]) / 2) : 0 }'
}

# Records a run that the START action starts and the STOP action ends, SECONDS long, with a
# screenshot of WINDOW into SHOT halfway; leaves the onset figures in ONSETS and in RUN_MS the
# milliseconds from before START to after STOP (on a loaded machine the screenshot lengthens
# the run).
# Usage: run_and_record FILE SECONDS START STOP WINDOW SHOT
run_and_record() {
  local file=$1 seconds=$2 start=$3 stop=$4 window=$5 shot=$6 began
  start_recording "$file"
  sleep 0.3
  began=$(now_ms)
  eval "$start"
  sleep "$((seconds / 2))"
  screenshot "$shot" "$window"
  sleep "$((seconds - seconds / 2))"
  eval "$stop"
  RUN_MS=$(($(now_ms) - began))
  sleep 0.7
  stop_recording
  read_onsets "$onsets" "$file"
}

# Fails unless the run just recorded holds at least MIN beats and no more than its length at
# INTERVAL ms allows: the first beat comes one interval after START, and a beat already handed
# to the sound server when STOP came may still sound.
expect_beat_count() {
  local min=$1 interval=$2 what=$3
  holds 'count >= min && count <= (run + 250) / interval' count="${ONSETS[count]}" min="$min" \
    run="$RUN_MS" interval="$interval" || fail "${ONSETS[count]} beats in a run of $RUN_MS ms $what"
}

# Fails unless nothing sounds for two seconds, from a second after STOP (a stalled sound
# server may still be playing out what was asked for before it).
expect_silence() {
  sleep 1
  start_recording "$1"
  sleep 2
  stop_recording
  read_onsets "$onsets" "$1"
  holds 'count == 0' count="${ONSETS[count]}" || fail "${ONSETS[count]} beats after STOP in $(basename "$1")"
}

# True when the GEOMETRY (WxH+X+Y) of two screenshots holds the same pixels.
same_area() {
  compare -metric AE "$1[$3]" "$2[$3]" null: >/dev/null 2>&1
}

# A screenshot of WINDOW into FILE with the pointer on the pendulum's foot, away from any
# control that lights up under it.
still_screenshot() {
  xdotool mousemove --window "$2" 150 480
  sleep 0.3
  screenshot "$1" "$2"
}

start_session

start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the Sonteva window did not open"
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
tempo_area=234x110+312+166 # the tempo word, the buttons with the number, the fader
still_screenshot "$E2E_ARTIFACTS/sonteva-120.png" "$window"

xdotool key --window "$window" Page_Up Page_Up Up
sleep 0.3
still_screenshot "$E2E_ARTIFACTS/sonteva-keys-141.png" "$window"
same_area "$E2E_ARTIFACTS/sonteva-120.png" "$E2E_ARTIFACTS/sonteva-keys-141.png" "$tempo_area" &&
  fail "the keys did not change the tempo"
run_and_record "$E2E_ARTIFACTS/sonteva-keys.wav" 6 'xdotool key --window "$window" space' \
  'xdotool key --window "$window" space' "$window" "$E2E_ARTIFACTS/sonteva-running.png"
expect_beat_count 8 425.532 "after Space"
by_keys=$(median_interval "$E2E_ARTIFACTS/sonteva-keys.wav")
expect_silence "$E2E_ARTIFACTS/sonteva-after-space.wav"

xdotool mousemove --window "$window" 430 218
for _ in $(seq 21); do xdotool click 5; done
sleep 0.3
still_screenshot "$E2E_ARTIFACTS/sonteva-wheel-120.png" "$window"
same_area "$E2E_ARTIFACTS/sonteva-120.png" "$E2E_ARTIFACTS/sonteva-wheel-120.png" "$tempo_area" ||
  fail "21 notches down from 141 did not show 120 as at the start"

click_in_window "$window" 528 218
click_in_window "$window" 528 218
click_in_window "$window" 496 218
sleep 0.3
still_screenshot "$E2E_ARTIFACTS/sonteva-buttons-141.png" "$window"
same_area "$E2E_ARTIFACTS/sonteva-keys-141.png" "$E2E_ARTIFACTS/sonteva-buttons-141.png" "$tempo_area" ||
  fail "the keys and the buttons showed different tempos"
run_and_record "$E2E_ARTIFACTS/sonteva-buttons.wav" 6 'click_in_window "$window" 668 463' \
  'click_in_window "$window" 668 463' "$window" "$E2E_ARTIFACTS/sonteva-running-buttons.png"
by_buttons=$(median_interval "$E2E_ARTIFACTS/sonteva-buttons.wav")
# The same tempo within 3 %: the start tempo 120 lies 15 % away (the exact tempo is the unit
# tests' to pin; a loaded machine moves a short run's figures).
holds 'k > 0.97 * b && k < 1.03 * b && b > 0' k="$by_keys" b="$by_buttons" ||
  fail "after the keys the beats came every $by_keys ms, after the buttons every $by_buttons ms"
stop_program

start_program "$program_dir/Metronome"
window=$(wait_for_window "Tiktavo Metronom") || fail "the Metronome window did not open"
sleep 1
xdotool windowactivate --sync "$window" 2>/dev/null || true
display_area=47x32+132+368
still_screenshot "$E2E_ARTIFACTS/metronome-120.png" "$window"
run_and_record "$E2E_ARTIFACTS/metronome-space.wav" 5 'xdotool key --window "$window" space' \
  'xdotool key --window "$window" space' "$window" "$E2E_ARTIFACTS/metronome-running.png"
expect_beat_count 7 500 "after Space"
expect_silence "$E2E_ARTIFACTS/metronome-after-space.wav"

xdotool key --window "$window" Down Down
sleep 0.3
still_screenshot "$E2E_ARTIFACTS/metronome-118.png" "$window"
same_area "$E2E_ARTIFACTS/metronome-120.png" "$E2E_ARTIFACTS/metronome-118.png" "$display_area" &&
  fail "Down did not change the tempo"
xdotool mousemove --window "$window" 155 384 click 4 click 4
sleep 0.3
still_screenshot "$E2E_ARTIFACTS/metronome-back-120.png" "$window"
same_area "$E2E_ARTIFACTS/metronome-120.png" "$E2E_ARTIFACTS/metronome-back-120.png" "$display_area" ||
  fail "two notches up from 118 did not show 120 as at the start"
e2e_log "passed"
