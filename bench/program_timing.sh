#!/usr/bin/env bash
# How evenly the running programs beat, how soon the first beat follows START, and how much
# processor they take, in a session of their own (Xvfb, openbox, a PulseAudio null sink; see
# tests/e2e/session.sh). Both programs at 120 BPM (500 ms), one row each for:
#   quiet        nothing else running in the session;
#   busy         four `yes > /dev/null` at normal priority beside the program;
#   stalled      the window thread sleeping 300 ms once a second (METRONOME_STALL_MS=300);
#   dragged      the window dragged round a square all the time.
# Reference rows play a click track through the same server with paplay, quiet and busy, to
# tell the server's and the recorder's own noise from the program's. Rows at rest give the
# processor share of an idle window.
# Beat intervals are printed in the recording's own sample clock (frames over 44100 Hz) and in
# milliseconds of the steady clock (the recording fitted to it). The recorder presses START
# itself, so the press and the first beat are read on one clock. Processor shares are of one
# core, from /proc utime + stime over the row: the program (all threads, main thread) and the
# X server. Prints figures and a table of all rows; asserts nothing; takes about 11 minutes.
#   bench/program_timing.sh build          (after building everything into build/)
# PROGRAM_TIMING_SECONDS shortens the rows (default 60) for a quick look.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
programs=$build/bin
recorder=$build/bench/program_timing
clicktrack=$build/tools/clicktrack
long=${PROGRAM_TIMING_SECONDS:-60}
tempo=120
interval=$(awk -v t="$tempo" 'BEGIN { printf "%.4f", 60000 / t }')
export E2E_TIMEOUT=${E2E_TIMEOUT:-1500}
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/program_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"
# shellcheck source=measuring.sh
source "$here/measuring.sh"

ticks_per_second=$(getconf CLK_TCK)
table=()

# Remembers the processor time so far of PID (all threads and main thread) and of the X
# server; cpu_report prints the shares since then and leaves them in CPU_ALL, CPU_MAIN, CPU_X.
cpu_begin() {
  cpu_pid=$1
  cpu_wall=$(date +%s%N)
  cpu_all=0
  cpu_main=0
  if [ -n "$cpu_pid" ]; then
    cpu_all=$(ticks "/proc/$cpu_pid/stat")
    cpu_main=$(ticks "/proc/$cpu_pid/task/$cpu_pid/stat")
  fi
  cpu_x=$(ticks "/proc/$xvfb_pid/stat")
}

cpu_report() {
  local wall all=0 main=0 x
  wall=$(($(date +%s%N) - cpu_wall))
  if [ -n "$cpu_pid" ]; then
    all=$(($(ticks "/proc/$cpu_pid/stat") - cpu_all))
    main=$(($(ticks "/proc/$cpu_pid/task/$cpu_pid/stat") - cpu_main))
  fi
  x=$(($(ticks "/proc/$xvfb_pid/stat") - cpu_x))
  read -r CPU_ALL CPU_MAIN CPU_X < <(awk -v wall="$wall" -v all="$all" -v main="$main" -v x="$x" \
    -v hz="$ticks_per_second" 'BEGIN { s = wall / 1e9
      printf "%.2f %.2f %.2f\n", 100 * all / hz / s, 100 * main / hz / s, 100 * x / hz / s }')
  if [ -n "$cpu_pid" ]; then
    echo "  CPU share        $CPU_ALL % all threads, $CPU_MAIN % main thread; Xvfb $CPU_X % (of one core, over $(awk -v w="$wall" 'BEGIN { printf "%.1f", w / 1e9 }') s)"
  else
    echo "  CPU share        Xvfb $CPU_X % (of one core)"
  fi
}

at_rest() {
  echo "$1 at rest, 10 s"
  load
  cpu_begin "$PROGRAM_PID"
  sleep 10
  cpu_report
  table+=("$(printf '%-22s at rest: CPU %s %% all, %s %% main; Xvfb %s %%' "$1" "$CPU_ALL" "$CPU_MAIN" "$CPU_X")")
}

# Adds the recorder's summary of a row and its processor shares to the table.
add_row() {
  local title=$1 summary=$2
  table+=("$(awk -v title="$title" -v all="${CPU_ALL:--}" -v main="${CPU_MAIN:--}" -v x="$CPU_X" '
    { for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } }
    END { if (f["beats"] == "") f["beats"] = 0
          if (f["first"] ~ /nan/) f["first"] = "-"
          printf "%-22s %5s %3s/%-3s %8s %8s %4s %+10s %8s %4s %7s %6s %6s %6s\n", title, f["beats"], f["lost"],
          f["doubled"], f["std"], f["max"], f["off"], f["mean_err"], f["steady_std"], f["steady_off"], f["first"],
          all, main, x }' \
    <<<"$summary")")
}

# One row of a running program: KIND is quiet, busy, stalled or dragged. The pointer is put on
# START (X,Y in WINDOW) and the recorder presses it: Sonteva starts on the press, the plain
# Metronome on the release (its button is held down through the recorder's start-up). The
# dragged row takes the window by GRAB_X,GRAB_Y (window coordinates) from 1.5 s after START.
program_row() {
  local name=$1 window=$2 x=$3 y=$4 kind=$5 grab_x=${6:-} grab_y=${7:-} file press drag=()
  echo "$name, $kind, $long s at $tempo BPM"
  file=$E2E_ARTIFACTS/${name,,}-$kind.wav
  if [ "$kind" = busy ]; then start_busy_load 4; fi
  sleep 1
  load
  xdotool mousemove 0 0
  sleep 0.1
  timeout 10 xdotool mousemove --sync --window "$window" "$x" "$y"
  if [ "$name" = Sonteva ]; then
    press=--press
  else
    xdotool mousedown 1
    press=--release
  fi
  if [ "$kind" = dragged ]; then drag=(--drag "$window" "$grab_x" "$grab_y" $(((long - 3) / 2))); fi
  cpu_begin "$PROGRAM_PID"
  measure_row "${drag[@]}" "$recorder" "$press" "$long" "$interval" "$PULSE_SINK.monitor" "$file"
  cpu_report
  if [ "$kind" = busy ]; then stop_busy_load; fi
  add_row "$name $kind" "$ROW_SUMMARY"
  click_in_window "$window" "$x" "$y"
  sleep 1
}

# A reference row: a click track every 500 ms played with paplay while recording; KIND is
# quiet or busy (four `yes` beside it).
reference_row() {
  local kind=$1 seconds=$2 file=$E2E_DIR/reference.wav player
  echo "Reference click track through paplay, $kind, $seconds s at $tempo BPM"
  "$clicktrack" "$programs/Sounds/Klack.wav" "$file" $((seconds * 1000 / 500 - 1)) 500
  if [ "$kind" = busy ]; then start_busy_load 4; fi
  sleep 1
  load
  cpu_begin ""
  (
    sleep 1
    exec paplay "$file"
  ) &
  player=$!
  e2e_track "$player"
  measure_row "$recorder" "$seconds" "$interval" "$PULSE_SINK.monitor" "$E2E_ARTIFACTS/reference-$kind.wav"
  wait "$player" || true
  e2e_untrack "$player"
  cpu_report
  if [ "$kind" = busy ]; then stop_busy_load; fi
  CPU_ALL=- CPU_MAIN=-
  add_row "reference $kind" "$ROW_SUMMARY"
  unset CPU_ALL CPU_MAIN
}

# All rows of one program: at rest, quiet, busy, dragged; then started again with the
# window thread stalling.
program_rows() {
  local name=$1 title=$2 x=$3 y=$4 grab_x=$5 grab_y=$6 window
  start_program "$programs/$name"
  window=$(wait_for_window "$title") || fail "$name did not open"
  sleep 2
  at_rest "$name"
  program_row "$name" "$window" "$x" "$y" quiet
  program_row "$name" "$window" "$x" "$y" busy
  program_row "$name" "$window" "$x" "$y" dragged "$grab_x" "$grab_y"
  stop_program
  e2e_untrack "$PROGRAM_PID"
  cp "$E2E_DIR/$name.log" "$E2E_ARTIFACTS/${name,,}.log"
  METRONOME_STALL_MS=300 start_program "$programs/$name"
  window=$(wait_for_window "$title") || fail "$name did not open with the stalling window thread"
  sleep 2
  program_row "$name" "$window" "$x" "$y" stalled
  stop_program
  e2e_untrack "$PROGRAM_PID"
  cp "$E2E_DIR/$name.log" "$E2E_ARTIFACTS/${name,,}-stalled.log"
}

echo "machine: $(nproc) cores, $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC')"
load
start_session 2>/dev/null
xvfb_pid=${E2E_PIDS[0]}
[ "$(cat "/proc/$xvfb_pid/comm")" = Xvfb ] || fail "the first process of the session is not Xvfb"

reference_row quiet $((long / 3))
program_rows Sonteva "Tiktavo Sonteva \(Preview Version\)" 668 463 60 460
reference_row busy "$long"
program_rows Metronome "^Tiktavo Metronom$" 106 452 150 -12

echo
echo "All rows ($tempo BPM, nominal $interval ms; beats counted, lost and sounded twice;"
echo "std, max deviation (ms), intervals > 1 ms off and mean - nominal (%) in the sample clock; steady-clock"
echo "std and off; first: first beat minus one interval after the press (ms); CPU % of one core)"
printf "%-22s %5s %7s %8s %8s %4s %10s %8s %4s %7s %6s %6s %6s\n" row beats lost/2x std max off "mean err%" \
  "st.std" "st.o" first all main Xvfb
for row in "${table[@]}"; do
  echo "$row"
done
load
