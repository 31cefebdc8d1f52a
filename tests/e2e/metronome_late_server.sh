#!/usr/bin/env bash
# The plain Metronome started before the sound server: its window opens, and once a server has
# come up, START beats on it. Started again with the server stopped (SIGSTOP), its window still
# opens at once.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session
e2e_stop_pid "$E2E_PULSE_PID" KILL
start_program "$program_dir/Metronome"
window=$(wait_for_window "^Tiktavo Metronom$") || fail "the window did not open without a sound server"
sleep 1
e2e_start_pulseaudio
# It looks for a server about once a second.
sleep 3
click_in_window "$window" 106 452
sleep 1
start_recording "$E2E_ARTIFACTS/late-server.wav"
sleep 5
stop_recording
click_in_window "$window" 106 452
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/late-server.wav" 500 9 11
stop_program
wait_for_exit "$PROGRAM_PID" 5 || fail "the Metronome did not end"

kill -STOP "$E2E_PULSE_PID"
e2e_at_exit "kill -CONT $E2E_PULSE_PID 2>/dev/null || true"
start_program "$program_dir/Metronome"
wait_for_window "^Tiktavo Metronom$" 5 >/dev/null || fail "the window did not open with the sound server stopped"
kill -CONT "$E2E_PULSE_PID"
e2e_log "passed"
