#!/usr/bin/env bash
# Sonteva's whole process stopped for 0.4 s while it beats (SIGSTOP, SIGCONT), as a desktop that
# freezes or swaps does: the sound server plays on dry meanwhile. The beats whose moment passed
# are left out whole and the next ones sound on the old grid: every recorded interval is a whole
# number of beats within 0.5 ms, none doubled, and the last beat lies on the first beat's grid
# within 1 ms.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

interval=500
start_session
start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
sleep 1
file=$E2E_ARTIFACTS/stalled.wav
start_recording "$file"
click_in_window "$window" 668 463
sleep 3.2
kill -STOP "$PROGRAM_PID"
sleep 0.4
kill -CONT "$PROGRAM_PID"
sleep 4
click_in_window "$window" 668 463
sleep 0.5
stop_recording

mapfile -t intervals < <(onset_intervals "$onsets" "$file")
e2e_log "intervals: ${intervals[*]}"
holds 'n >= 10' n="${#intervals[@]}" || fail "only ${#intervals[@]} intervals were recorded"
total=0
for d in "${intervals[@]}"; do
  holds 'd > i / 2 && (d - i * int(d / i + 0.5) <= 0.5 && i * int(d / i + 0.5) - d <= 0.5)' d="$d" i="$interval" ||
    fail "an interval of $d ms is not a whole number of beats of $interval ms (intervals: ${intervals[*]})"
  total=$(awk -v t="$total" -v d="$d" 'BEGIN { printf "%.3f", t + d }')
done
# The pieces could each be within 0.5 ms and still add up: the last beat against the first.
holds 'total - i * int(total / i + 0.5) <= 1 && i * int(total / i + 0.5) - total <= 1' total="$total" \
  i="$interval" || fail "the last beat is $total ms after the first, off the grid of $interval ms"
skipped=$(awk -v t="$total" -v i="$interval" -v n="${#intervals[@]}" 'BEGIN { print int(t / i + 0.5) - n }')
e2e_log "passed: ${#intervals[@]} intervals over $total ms, $skipped beats left out"
