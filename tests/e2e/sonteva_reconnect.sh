#!/usr/bin/env bash
# The sound server goes away under a running Sonteva and comes back: the program says so once,
# stays cheap meanwhile, and beats again on a new server on the same socket without a restart.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# Processor time of PID in clock ticks (utime + stime).
ticks() {
  local stat fields
  read -r stat <"/proc/$1/stat"
  read -ra fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}

start_session
start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
sleep 1
click_in_window "$window" 668 463
sleep 1
start_recording "$E2E_ARTIFACTS/before.wav"
sleep 5
stop_recording
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/before.wav" 500 9 11

e2e_stop_pid "$E2E_PULSE_PID" KILL
sleep 1
before=$(ticks "$PROGRAM_PID")
sleep 4
spent=$(($(ticks "$PROGRAM_PID") - before))
hz=$(getconf CLK_TCK)
# The pendulum still swings (a few per cent of a core); a stream thread spinning on a dead
# server would take a whole core.
holds 'spent < hz' spent="$spent" hz="$hz" ||
  fail "without a sound server the program took $spent ticks of $((4 * hz)) in 4 s"
e2e_alive "$PROGRAM_PID" || fail "the program ended when the sound server went away"
lost=$(grep -c "Sound output lost" "$E2E_DIR/Sonteva.log" || true)
holds 'lost == 1' lost="$lost" || fail "the loss of the sound output was reported $lost times"

e2e_start_pulseaudio
# It tries again about once a second; then the stream fills its buffer.
sleep 3
grep -q "Sound output is back" "$E2E_DIR/Sonteva.log" || fail "the program did not say the sound is back"
start_recording "$E2E_ARTIFACTS/after.wav"
sleep 5
stop_recording
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/after.wav" 500 9 11
click_in_window "$window" 668 463
e2e_log "passed: beats before and after the sound server came back, ${spent} ticks while it was away"
