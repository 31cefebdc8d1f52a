#!/usr/bin/env bash
# Sonteva keeps its beat with four busy processes beside it: 20 s at tempo 120, every interval
# within 1 ms of 500 ms, the mean within 0.05 ms, no beat lost or doubled.
# A reference click track is played through the same sound server under the same load first.
# If even that comes back with intervals more than 1 ms off, the server or the recorder cannot
# keep time on this machine at the moment: the test says so and passes without the strict
# check, since such a failure would say nothing about the program.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
clicktrack=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# Intervals of FILE's clicks more than 1 ms off INTERVAL.
intervals_off() {
  onset_intervals "$onsets" "$1" | awk -v i="$2" '$1 - i > 1 || i - $1 > 1 { off++ } END { print off + 0 }'
}

start_session
start_busy_load 4
sleep 1

# The reference: 20 clicks of the shipped Klack sample, 500 ms apart.
"$clicktrack" "$program_dir/Sounds/Klack.wav" "$E2E_DIR/reference.wav" 20 500
start_recording "$E2E_ARTIFACTS/reference.wav"
timeout 60 paplay "$E2E_DIR/reference.wav" || fail "paplay could not play the reference"
stop_recording
read_onsets "$onsets" "$E2E_ARTIFACTS/reference.wav"
reference_off=$(intervals_off "$E2E_ARTIFACTS/reference.wav" 500)
if [ "${ONSETS[count]}" != 20 ] || [ "$reference_off" != 0 ]; then
  e2e_log "SKIPPED: under this load the sound server itself did not keep a reference click track in"
  e2e_log "time (${ONSETS[count]} of 20 clicks, $reference_off intervals more than 1 ms off), so the"
  e2e_log "program's timing cannot be judged here; see $E2E_ARTIFACTS/reference.wav"
  exit 0
fi

start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)" 60) || fail "the window did not open"
sleep 1
start_recording "$E2E_ARTIFACTS/loaded.wav"
sleep 0.5
before_press=$(now_ms)
click_in_window "$window" 668 463
after_press=$(now_ms)
sleep 20
before_stop=$(now_ms)
click_in_window "$window" 668 463
after_stop=$(now_ms)
sleep 0.5
stop_recording
stop_busy_load

# Beats sound one interval after the press and on every 500 ms until STOP; the clicks of
# xdotool take some time under load, so the count may be one more or less than the run's span.
lowest=$(((before_stop - after_press) / 500 - 1))
highest=$(((after_stop - before_press) / 500 + 1))
read_onsets "$onsets" "$E2E_ARTIFACTS/loaded.wav"
off=$(intervals_off "$E2E_ARTIFACTS/loaded.wav" 500)
e2e_log "$(onset_intervals "$onsets" "$E2E_ARTIFACTS/loaded.wav" | tr '\n' ' ')"
holds 'count >= lo && count <= hi' count="${ONSETS[count]}" lo="$lowest" hi="$highest" ||
  fail "expected $lowest to $highest beats, got ${ONSETS[count]}"
[ "$off" = 0 ] || fail "$off intervals were more than 1 ms off 500 ms under load"
holds 'mean > 499.95 && mean < 500.05' mean="${ONSETS[mean]}" ||
  fail "the mean interval under load was ${ONSETS[mean]} ms, not 500 +- 0.05"
e2e_log "passed: ${ONSETS[count]} beats, mean ${ONSETS[mean]} ms, std ${ONSETS[std]} ms under four busy processes"
