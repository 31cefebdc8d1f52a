#!/usr/bin/env bash
# Whether the beats come back on their old grid when the sound server is killed and started
# again, in a session of its own (Xvfb, openbox, a PulseAudio null sink; see
# tests/e2e/session.sh). Both programs at 120 BPM, one row each for the server gone 3 s, gone
# 20 s, and three restarts within 5 s. The beats before and after are recorded apart (the
# recorder ends with the server) by beat_moments, which places them on the steady clock; the
# grid is the first beat recorded and the interval of the beats before the restart, as the
# sink's clock plays them (a null sink's clock may run some 100 ppm off the steady clock: 0.05
# ms a beat at 120 BPM, 3 ms after 30 s, which is no error of the program). A row prints that
# interval, the largest distance from that grid of the beats before the restart (the
# recorder's own spread) and of those after it, and the mean distance after it (ms): an error
# that adds up over the restarts shows in the mean. Asserts nothing.
#   bench/restart_timing.sh build          (after building everything into build/)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
programs=$build/bin
moments=$build/bench/beat_moments
interval=500
export E2E_TIMEOUT=${E2E_TIMEOUT:-1200}
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/restart_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"
# shellcheck source=measuring.sh
source "$here/measuring.sh"

table=()

# The distances of the beats in FILE from the grid of the beats in FIRST (its first beat, and
# the interval of a line through it over the beats it counts): largest and mean, the number of
# beats, and the interval.
grid_distance() {
  awk -v nominal="$interval" '
    function round(x) { return x < 0 ? -int(-x + 0.5) : int(x + 0.5) }
    NR == FNR { if (FNR == 1) t0 = $1
      k = round(($1 - t0) / nominal); sk += k * ($1 - t0); kk += k * k; next }
    FNR == 1 { i = kk > 0 ? sk / kk : nominal }
    { k = round(($1 - t0) / i); off = $1 - t0 - k * i
      if (off < 0) a = -off; else a = off
      if (a > worst) worst = a; sum += off; n++ }
    END { printf "%.3f %+.3f %d %.3f\n", worst, n ? sum / n : 0, n, i }' "$1" "$2"
}

# Kills the server and starts it again after GAP seconds.
restart_server() {
  e2e_stop_pid "$E2E_PULSE_PID" KILL
  e2e_untrack "$E2E_PULSE_PID"
  sleep "$1"
  e2e_start_pulseaudio
}

# One row: START in WINDOW at X,Y, beats recorded, then the server restarted as KIND says
# (gone3, gone20 or thrice), then the beats recorded again.
restart_row() {
  local name=$1 window=$2 x=$3 y=$4 kind=$5 before=$E2E_DIR/before.txt after=$E2E_DIR/after.txt
  echo "$name, $kind"
  click_in_window "$window" "$x" "$y"
  sleep 1
  "$moments" 5 "$interval" "$PULSE_SINK.monitor" >"$before"
  case $kind in
  gone3) restart_server 3 ;;
  gone20) restart_server 20 ;;
  thrice)
    restart_server 0.5
    sleep 1.2
    restart_server 0.5
    sleep 1.2
    restart_server 0.5
    ;;
  esac
  # The program tries again about once a second; then its stream fills up.
  sleep 3
  "$moments" 8 "$interval" "$PULSE_SINK.monitor" >"$after"
  click_in_window "$window" "$x" "$y"
  read -r worst_before _ n_before beat < <(grid_distance "$before" "$before")
  read -r worst mean n _ < <(grid_distance "$before" "$after")
  echo "  before: $n_before beats $beat ms apart, largest distance from the grid $worst_before ms;" \
    "after: $n beats, largest $worst ms, mean $mean ms"
  table+=("$(printf '%-22s %8s %6s %9s %6s %9s %9s' "$name $kind" "$beat" "$n_before" "$worst_before" "$n" "$worst" "$mean")")
  sleep 2.5
}

program_rows() {
  local name=$1 title=$2 x=$3 y=$4 window kind
  start_program "$programs/$name"
  window=$(wait_for_window "$title") || fail "$name did not open"
  sleep 2
  for kind in gone3 gone20 thrice; do
    restart_row "$name" "$window" "$x" "$y" "$kind"
  done
  stop_program
  e2e_untrack "$PROGRAM_PID"
}

echo "machine: $(nproc) cores, $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC')"
load
start_session 2>/dev/null
program_rows Sonteva "Tiktavo Sonteva \(Preview Version\)" 668 463
program_rows Metronome "^Tiktavo Metronom$" 106 452

echo
echo "All rows (120 BPM; the interval of the beats recorded before the restart, ms; those beats"
echo "and their largest distance from the grid of the first at that interval, ms; beats after it,"
echo "their largest and mean distance from that grid, ms)"
printf '%-22s %8s %6s %9s %6s %9s %9s\n' row interval before "largest" after largest mean
for row in "${table[@]}"; do
  echo "$row"
done
load
