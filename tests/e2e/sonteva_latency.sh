#!/usr/bin/env bash
# Sonteva on a sink with a large latency, as Bluetooth headphones have: a tunnel into the
# session's null sink that holds 150 ms, so that the program's stream is heard about 350 ms
# after it is written. At tempo 120 the first beat still comes one interval after START, and
# never earlier; at 271, whose interval is shorter than the latency, it comes as early as the
# latency allows. Every beat after it follows at the interval, none doubled, none cut. The
# press and the first beat are read on one clock by program_timing.
# The latency is read once the run has played for a while. The tunnel's buffer fills over the
# first seconds after the stream wakes, so the latency the first beat met can be some tens of
# milliseconds lower: it bounds the first beat from above, and one interval from below.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK PROGRAM_TIMING
set -euo pipefail
program_dir=$1
onsets=$2
program_timing=$4
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# Milliseconds from the moment Sonteva writes a frame to the moment it is heard, as the server
# reports them for its stream.
stream_latency() {
  pactl list sink-inputs | awk '
    /^Sink Input #/ { buffer = 0; sink = 0 }
    /Buffer Latency:/ { buffer = $3 }
    /Sink Latency:/ { sink = $3 }
    /application.name = "Sonteva"/ { printf "%.0f\n", (buffer + sink) / 1000 }'
}

start_session
pactl load-module module-tunnel-sink server="$PULSE_SERVER" sink="$E2E_SINK" sink_name=far \
  latency_msec=150 >/dev/null
export PULSE_SINK=far
start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
# Long enough for the stream to rest, so that START wakes it as a user's START does.
sleep 3

# Presses START, records SECONDS of the run into FILE, reads the stream's latency meanwhile and
# presses STOP; checks the beats every INTERVAL ms, MIN to MAX of them. Leaves in FIRST_DELAY
# the milliseconds from the press to the first beat and in LATENCY the stream's latency.
run_far() {
  local file=$1 seconds=$2 interval=$3 min=$4 max=$5 summary first
  xdotool mousemove --sync --window "$window" 668 463
  summary=$("$program_timing" --press "$seconds" "$interval" "$E2E_SINK.monitor" "$file" | tail -n 1)
  LATENCY=$(stream_latency)
  click_in_window "$window" 668 463
  e2e_log "$summary"
  [[ $summary == *" lost=0 doubled=0 "* ]] || fail "beats were lost or doubled: $summary"
  first=${summary##* first=}
  FIRST_DELAY=$(awk -v first="$first" -v interval="$interval" 'BEGIN { printf "%.1f", first + interval }')
  expect_steady_beats "$onsets" "$file" "$interval" "$min" "$max"
  [ -n "$LATENCY" ] || fail "the server reported no latency for the stream"
  sleep 3
}

run_far "$E2E_ARTIFACTS/far-120.wav" 8 500 14 17
holds 'latency < 500' latency="$LATENCY" || fail "the stream's latency is $LATENCY ms, more than one interval"
holds 'delay >= 495 && delay < 800' delay="$FIRST_DELAY" ||
  fail "at tempo 120 the first beat came $FIRST_DELAY ms after START (latency $LATENCY ms)"
e2e_log "tempo 120: the first beat $FIRST_DELAY ms after START, latency $LATENCY ms"

drag_in_window "$window" 152 141 0 165 33
sleep 3
run_far "$E2E_ARTIFACTS/far-271.wav" 8 221.402 33 38
holds 'latency > 221' latency="$LATENCY" || fail "the stream's latency is only $LATENCY ms"
holds 'delay >= 216 && delay < latency + 300' delay="$FIRST_DELAY" latency="$LATENCY" ||
  fail "at tempo 271 the first beat came $FIRST_DELAY ms after START (latency $LATENCY ms)"
e2e_log "passed: tempo 271, the first beat $FIRST_DELAY ms after START (latency $LATENCY ms), the beats steady"
