#!/usr/bin/env bash
# The sink stops taking sound while Sonteva runs (suspended, as a switch of user or a stalled
# Bluetooth link does) and takes it again five seconds later: the beats go on where they stood,
# with no burst of the beats that fell in the pause. STOP pressed while the sink is suspended is
# silent when it resumes.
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

# The recording stands still with the sink, so the beats before and after the pause follow each
# other in it as they left the program, every 500 ms. The sink drops what it had mixed but not
# played when it is suspended, a few tens of milliseconds, which shortens the interval across
# the pause; a burst would put beats a few milliseconds apart.
start_recording "$E2E_ARTIFACTS/suspended-while-running.wav"
click_in_window "$window" 668 463
sleep 3
timeout 10 pactl suspend-sink "$E2E_SINK" 1
sleep 5
timeout 10 pactl suspend-sink "$E2E_SINK" 0
sleep 4
stop_recording
read_onsets "$onsets" "$E2E_ARTIFACTS/suspended-while-running.wav"
holds 'count >= 12 && count <= 15' count="${ONSETS[count]}" ||
  fail "expected 12 to 15 beats around the pause, got ${ONSETS[count]}"
read -r short off <<<"$(onset_intervals "$onsets" "$E2E_ARTIFACTS/suspended-while-running.wav" |
  awk '$1 < 450 { short++ } $1 < 499 || $1 > 501 { off++ } END { print short + 0, off + 0 }')"
holds 'short == 0 && off <= 3' short="$short" off="$off" ||
  fail "a burst around the pause: $short intervals under 450 ms, $off off the 500 ms"

# STOP while the sink is suspended. The recording made during the pause hears only what the
# sink plays from the resume on: at most a beat the server already held, nothing later.
timeout 10 pactl suspend-sink "$E2E_SINK" 1
start_recording "$E2E_ARTIFACTS/stopped-while-suspended.wav"
sleep 1
click_in_window "$window" 668 463
sleep 4
timeout 10 pactl suspend-sink "$E2E_SINK" 0
sleep 3
stop_recording
read_onsets "$onsets" "$E2E_ARTIFACTS/stopped-while-suspended.wav"
holds 'count == 0 || (count == 1 && first < 300)' count="${ONSETS[count]}" first="${ONSETS[first]:-0}" ||
  fail "after the resume ${ONSETS[count]} beats sounded, the first at ${ONSETS[first]} ms"
e2e_alive "$PROGRAM_PID" || fail "the program ended"
e2e_log "passed: no burst after a pause of the sink, and a STOP during one stayed silent"
