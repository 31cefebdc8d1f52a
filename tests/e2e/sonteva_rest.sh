#!/usr/bin/env bash
# Sonteva lets the sound card sleep at rest: its stream is corked once it has played out, and
# the server suspends the idle sink. START wakes it and beats as ever, the first beat one
# interval after the press; after STOP the sink is suspended again.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# The state of the session's sink: RUNNING, IDLE or SUSPENDED.
sink_state() { pactl list sinks short | awk -v sink="$E2E_SINK" '$2 == sink { print $NF }'; }
sink_suspended() { [ "$(sink_state)" = SUSPENDED ]; }
stream_corked() { pactl list sink-inputs | grep -q "Corked: yes"; }

start_session
# As on a desktop, the server suspends a sink that has been idle for a while.
pactl load-module module-suspend-on-idle timeout=1 >/dev/null
start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
e2e_wait_until 10 stream_corked || fail "the stream still plays at rest ($(pactl list sink-inputs | grep Corked))"
e2e_wait_until 10 sink_suspended || fail "the sink was not suspended at rest: $(sink_state)"

start_recording "$E2E_ARTIFACTS/from-rest.wav"
recording_began=$(now_ms)
sleep 0.5
click_in_window "$window" 668 463
pressed=$(now_ms)
sleep 6
click_in_window "$window" 668 463
sleep 1
stop_recording
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/from-rest.wav" 500 11 13
holds 'first - (pressed - began) > 300 && first - (pressed - began) < 700' first="${ONSETS[first]}" \
  pressed="$pressed" began="$recording_began" || fail "the first beat came at ${ONSETS[first]} ms"

e2e_wait_until 10 stream_corked || fail "the stream still plays after STOP"
e2e_wait_until 10 sink_suspended || fail "the sink was not suspended after STOP: $(sink_state)"
e2e_alive "$PROGRAM_PID" || fail "the program ended"
e2e_log "passed: the sink suspended at rest and after STOP, beats from rest with the first at ${ONSETS[first]} ms"
