#!/usr/bin/env bash
# Both programs as a screen reader finds them, from outside through AT-SPI: with the accessibility
# bus in the session and a screen reader's request for it, Sonteva's tree is walked and dumped, its
# controls' names, roles and values checked; the tempo is set to 90 through the weight's Value
# interface and START pressed through its Action interface: the beats come every 666.667 ms, and
# while it runs the program announces nothing. Then Tab goes through the controls in reading order
# to the preset list, and Down chooses the next preset, each announced. Metronome's tree is walked,
# dumped and checked, and its tempo set through the weight. The dumps and the announcements heard
# stay as artifacts.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
reader=$(dirname "$0")/screen_reader.py
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session
start_accessibility_bus
/usr/bin/python3 "$reader" enable || fail "cannot ask the accessibility bus for a screen reader"

start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the Sonteva window did not open"
sleep 1
start_recording "$E2E_ARTIFACTS/tempo90.wav"
xdotool windowactivate --sync "$window" 2>/dev/null || true
/usr/bin/python3 "$reader" sonteva "$window" "$E2E_ARTIFACTS/sonteva-tree.txt" "$E2E_ARTIFACTS/sonteva-announcements.txt" ||
  fail "Sonteva as a screen reader finds it (tree in sonteva-tree.txt, announcements in sonteva-announcements.txt)"
sleep 0.5
stop_recording
screenshot "$E2E_ARTIFACTS/sonteva-90.png" "$window"
# START pressed at 2 s, STOP at 10.6 s: 12 or 13 beats at tempo 90.
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/tempo90.wav" 666.667 11 14
stop_program

start_program "$program_dir/Metronome"
window=$(wait_for_window "Tiktavo Metronom") || fail "the Metronome window did not open"
sleep 1
/usr/bin/python3 "$reader" metronome "$E2E_ARTIFACTS/metronome-tree.txt" ||
  fail "Metronome as a screen reader finds it (tree in metronome-tree.txt)"
screenshot "$E2E_ARTIFACTS/metronome-90.png" "$window"
stop_program
e2e_log "passed"
