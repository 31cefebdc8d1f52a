#!/usr/bin/env bash
# How evenly the running programs beat and how much processor they take, in a session of
# their own (Xvfb, openbox, a PulseAudio null sink; see tests/e2e/session.sh):
#   Sonteva at rest, 60 s beating with the weight at 131 and 60 s at 296, and ~10 s beating
#   while its window is dragged around; then the plain Metronome at rest and 60 s at 131.
# Beat intervals are in milliseconds of the steady clock (the recording is fitted to it, and the
# sink's own rate is printed); processor shares are of one core, from /proc utime + stime over
# the recording, for all threads and for the main thread alone. Prints figures, asserts
# nothing; takes about 4 minutes. Run it by hand on an otherwise quiet machine:
#   bench/program_timing.sh build          (after building everything into build/)
# PROGRAM_TIMING_SECONDS shortens the long recordings (default 60) for a quick look.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
programs=$build/bin
recorder=$build/bench/program_timing
long=${PROGRAM_TIMING_SECONDS:-60}
export E2E_TIMEOUT=${E2E_TIMEOUT:-600}
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/program_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"

ticks_per_second=$(getconf CLK_TCK)

# The beat interval in ms for the weight's top: pi * 750000 / (36 * top).
nominal() { awk -v top="$1" 'BEGIN { printf "%.4f", atan2(0, -1) * 750000 / (36 * top) }'; }

# utime + stime in clock ticks from a /proc stat file (the fields after the command name).
ticks() {
  local stat fields
  read -r stat <"$1"
  read -ra fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# Remembers the processor time of PID so far; cpu_report prints the shares since then.
cpu_begin() {
  cpu_pid=$1
  cpu_wall=$(date +%s%N)
  cpu_all=$(ticks "/proc/$cpu_pid/stat")
  cpu_main=$(ticks "/proc/$cpu_pid/task/$cpu_pid/stat")
}

cpu_report() {
  local wall all main
  wall=$(($(date +%s%N) - cpu_wall))
  all=$(($(ticks "/proc/$cpu_pid/stat") - cpu_all))
  main=$(($(ticks "/proc/$cpu_pid/task/$cpu_pid/stat") - cpu_main))
  awk -v wall="$wall" -v all="$all" -v main="$main" -v hz="$ticks_per_second" 'BEGIN {
    printf "  CPU share        %.2f %% all threads, %.2f %% main thread (of one core, over %.1f s)\n",
      100 * all / hz / (wall / 1e9), 100 * main / hz / (wall / 1e9), wall / 1e9 }'
}

load() { echo "  load average     $(cut -d' ' -f1-3 /proc/loadavg)"; }

at_rest() {
  echo "$1 at rest"
  cpu_begin "$PROGRAM_PID"
  sleep 10
  cpu_report
}

# Records SECONDS of beats against the weight's TOP while measuring the program's share.
beats() {
  local title=$1 seconds=$2 top=$3 interval
  interval=$(nominal "$top")
  echo "$title, weight at $top (nominal $interval ms)"
  load
  cpu_begin "$PROGRAM_PID"
  "$recorder" "$seconds" "$interval" "$PULSE_SINK.monitor" "$E2E_ARTIFACTS/$4.wav" || true
  cpu_report
}

# Moves the pointer with the left button held from X,Y on the screen round a 100-pixel square,
# 5 pixels every 25 ms, LOOPS times (2 s each), then 100 pixels to the right; one xdotool run.
drag_around() {
  local x=$1 y=$2 loops=$3 moves=() i step dx dy
  local -a path=()
  for ((i = 1; i <= 20; i++)); do path+=("$((i * 5)) 0"); done
  for ((i = 1; i <= 20; i++)); do path+=("100 $((i * 5))"); done
  for ((i = 1; i <= 20; i++)); do path+=("$((100 - i * 5)) 100"); done
  for ((i = 1; i <= 20; i++)); do path+=("0 $((100 - i * 5))"); done
  for ((i = 0; i < loops; i++)); do
    for step in "${path[@]}"; do
      read -r dx dy <<<"$step"
      moves+=(mousemove $((x + dx)) $((y + dy)) sleep 0.025)
    done
  done
  xdotool mousedown 1 "${moves[@]}" mousemove $((x + 100)) "$y" sleep 0.1 mouseup 1
}

window_position() { xdotool getwindowgeometry "$1" | awk '/Position/ { print $2 }'; }

echo "machine: $(nproc) cores, $(uname -r)"
load
start_session 2>/dev/null

start_program "$programs/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "Sonteva did not open"
sleep 2
at_rest Sonteva

click_in_window "$window" 668 463
sleep 1
beats Sonteva "$long" 131 sonteva-131
click_in_window "$window" 668 463
sleep 0.5
drag_in_window "$window" 152 141 0 165 33
sleep 0.5
click_in_window "$window" 668 463
sleep 1
beats Sonteva "$long" 296 sonteva-296

echo "Sonteva beating while its window is dragged around for 10 s"
before=$(window_position "$window")
xdotool mousemove --window "$window" 60 460
sleep 0.2
eval "$(xdotool getmouselocation --shell)"
interval=$(nominal 296)
load
cpu_begin "$PROGRAM_PID"
"$recorder" 11 "$interval" "$PULSE_SINK.monitor" "$E2E_ARTIFACTS/sonteva-296-drag.wav" &
recording=$!
sleep 1
dragged=$(date +%s%N)
drag_around "$X" "$Y" 5
dragged=$((($(date +%s%N) - dragged) / 1000000))
wait "$recording" || true
cpu_report
after=$(window_position "$window")
echo "  window           dragged for $dragged ms, from $before to $after (the drag ends 100 pixels right)"
click_in_window "$window" 668 463
stop_program

start_program "$programs/Metronome"
window=$(wait_for_window "^Tiktavo Metronom$") || fail "Metronome did not open"
sleep 2
at_rest Metronome
click_in_window "$window" 106 452
sleep 1
beats Metronome "$long" 131 metronome-131
click_in_window "$window" 106 452
stop_program
load
