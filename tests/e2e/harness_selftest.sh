#!/usr/bin/env bash
# Proves the end-to-end session: a reference beat played into the null sink comes back from the
# recording with every click at its place, a window can be waited for and photographed, and
# nothing the session started outlives it.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
clicktrack=$3
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session

# Ten clicks of the shipped Klack sample, 500 ms apart.
"$clicktrack" "$program_dir/Sounds/Klack.wav" "$E2E_DIR/beat.wav" 10 500
start_recording "$E2E_ARTIFACTS/beat-recorded.wav"
timeout 30 paplay "$E2E_DIR/beat.wav" || fail "paplay could not play the beat"
stop_recording

read -r figures < <("$onsets" --machine "$E2E_ARTIFACTS/beat-recorded.wav")
e2e_log "recorded beat: $figures"
declare -A got
for pair in $figures; do
  got[${pair%%=*}]=${pair#*=}
done
[ "${got[count]}" = 10 ] || fail "expected 10 clicks in the recording, found ${got[count]}"
awk -v m="${got[mean]}" -v s="${got[std]}" -v lo="${got[min]}" -v hi="${got[max]}" \
  'BEGIN { exit !(m > 499.9 && m < 500.1 && s < 0.05 && lo > 499.9 && hi < 500.1) }' ||
  fail "the clicks came back unevenly: $figures"
# The recorder was listening before the beat began: its 200 ms lead-in is there.
awk -v f="${got[first]}" 'BEGIN { exit !(f > 150) }' || fail "the start of the recording is missing: $figures"

# The screen is blank until a window opens; the screenshot shows that window.
screenshot "$E2E_DIR/empty.png"
xmessage -name e2e-check -geometry 300x100+200+150 "Harness check" 2>/dev/null &
message_pid=$!
e2e_track "$message_pid"
window=$(wait_for_window "e2e-check") || fail "the xmessage window did not appear"
screenshot "$E2E_ARTIFACTS/screen.png"
screenshot "$E2E_ARTIFACTS/window.png" "$window"
[ "$(identify -format '%wx%h' "$E2E_ARTIFACTS/screen.png")" = 1024x768 ] || fail "the screen is not 1024x768"
[ "$(identify -format '%wx%h' "$E2E_ARTIFACTS/window.png")" = 300x100 ] || fail "the window shot is not 300x100"
spread() { convert "$1" -format '%[fx:standard_deviation]' info:; }
awk -v e="$(spread "$E2E_DIR/empty.png")" -v s="$(spread "$E2E_ARTIFACTS/screen.png")" \
  -v w="$(spread "$E2E_ARTIFACTS/window.png")" 'BEGIN { exit !(e < 0.001 && s > 0.01 && w > 0.01) }' ||
  fail "the screenshots do not show the window"

# A click on its button closes the message.
click_in_window "$window" 26 83
wait_for_exit "$message_pid" 10 || fail "the click on the okay button did not close the message"

# A window that never comes is reported in time.
started=$EPOCHSECONDS
if wait_for_window "no-such-window" 2 >/dev/null 2>&1; then
  fail "wait_for_window found a window that does not exist"
fi
[ $((EPOCHSECONDS - started)) -le 5 ] || fail "wait_for_window overran its timeout"

# Stopping the session ends everything it started.
started_pids=("${E2E_PIDS[@]}")
scratch=$E2E_DIR
stop_session
for pid in "${started_pids[@]}"; do
  if e2e_alive "$pid"; then
    fail "process $pid outlived the session"
  fi
done
[ ! -e "$scratch" ] || fail "the scratch folder $scratch was left behind"
e2e_log "harness works: beat recorded to the sample, window photographed, nothing left running"
