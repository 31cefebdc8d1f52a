#!/usr/bin/env bash
# How smoothly the running programs move their pendulum, and how exactly the picture keeps to
# the sound, in a session of their own (Xvfb, openbox, a PulseAudio null sink; see
# tests/e2e/session.sh). picture_timing reads a strip across the pendulum line (y 58-62) and
# the areas that change on a beat from the X server every millisecond through shared memory,
# and records the sink's monitor meanwhile, all on the steady clock.
#   calibration  reference_flash flashes a square and plays a click meant for the same moment,
#                through the same servers: at the programs' rate (48 kHz) and the sink's
#                (44.1 kHz), quiet, and at 48 kHz beside four busy processes. The capture's own
#                sound minus picture is taken from the quiet 48 kHz row, and the rows' figures
#                are also printed less it.
#   capture cost the X server's processor share on an idle screen (a program at rest), without
#                and with the capture reading that program's areas.
#   rows         Sonteva and Metronome at 120 and 240 BPM: quiet; beside four `yes > /dev/null`
#                at normal priority (busy); with the window dragged round a square (dragged).
#                The tempo is set with the keys (Page Down to the lowest, then Up and Page Up),
#                and Space starts and stops.
# The capture runs at a raised priority (nice -10) where allowed, so that it keeps its pace on a
# loaded machine; frame gaps in which it paused anyway are counted apart.
# Each row prints frames per second (a frame is a read that found a new picture of the strip or
# learnt from the damage reports that the strip was drawn to), frame gaps, the largest jump of
# the pendulum's tip between two frames, sound minus the moment the line passes the vertical
# (interpolated between the frames either side; the first frame past it is printed too), the
# beat display minus the sound (Sonteva: the number panel and the marker under the tiles;
# Metronome: the two lamps) and the processor shares of the program and of the X server.
# Goals are printed beside the figures, and a table ends the output with the goals each row
# meets. Asserts nothing; takes about 8 minutes.
#   bench/picture_timing.sh build          (after building everything into build/)
# PICTURE_TIMING_SECONDS shortens the rows (default 20).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
programs=$build/bin
capture=$build/bench/picture_timing
reference=$build/bench/reference_flash
long=${PICTURE_TIMING_SECONDS:-20}
export E2E_TIMEOUT=${E2E_TIMEOUT:-1500}
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/picture_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"
# shellcheck source=measuring.sh
source "$here/measuring.sh"

ticks_per_second=$(getconf CLK_TCK)
# Lines of the calibration and the capture's cost, and the table of the programs' rows.
notes=()
table=()
# The capture's own sound minus picture (ms) and its cost in the X server (% of one core).
offset=0
capture_cost=0

# The strip across the pendulum line, and the areas each window changes on a beat.
line_area=(--line "0,58,308,5" --pivot "154,350" --length 330)
sonteva_areas=(--display "number=556,156,225,1" --display "number=668,8,1,297" --display "marker=316,418,228,2")
metronome_areas=(--display "lamps=99,382,6,6" --display "lamps=207,382,6,6")

# Runs picture_timing with ARGS at a raised priority where that is allowed, so that the capture
# keeps its pace on a busy machine (it sleeps between reads and takes little of a core).
run_capture() { nice -n -10 "$capture" --monitor "$PULSE_SINK.monitor" "$@"; }

# The value of NAME in a summary line, or "nan".
field() { tr ' ' '\n' <<<"$2" | awk -F= -v n="$1" '$1 == n { v = $2 } END { print v == "" ? "nan" : v }'; }

# One calibration row: reference_flash at RATE Hz, KIND quiet or busy.
calibration_row() {
  local rate=$1 kind=$2 count=$((long * 2)) window log flasher
  log=$E2E_DIR/reference-$rate-$kind.txt
  echo "Calibration: reference flash and click at $rate Hz, $kind, $count flashes every 500 ms"
  if [ "$kind" = busy ]; then start_busy_load 4; fi
  sleep 1
  load
  "$reference" "$rate" 500 "$count" "$log" &
  flasher=$!
  e2e_track "$flasher"
  window=$(wait_for_window "^reference flash$") || fail "the reference flash did not open"
  measure_row run_capture --display "flash=60,60,40,40" --reference "$log" --cpu Xvfb="$xvfb_pid" \
    --save "$E2E_ARTIFACTS/reference-$rate-$kind.wav" $((count / 2 + 3)) 500 "$window"
  wait "$flasher" || echo "  the reference flash failed"
  e2e_untrack "$flasher"
  if [ "$kind" = busy ]; then stop_busy_load; fi
  notes+=("$(printf '%-24s the capture'"'"'s sound - picture: median %+6.2f, mean %+6.2f, std %5.2f, largest %+6.2f ms over %s flashes' \
    "calibration $rate $kind" "$(field cal_median "$ROW_SUMMARY")" "$(field cal_mean "$ROW_SUMMARY")" \
    "$(field cal_std "$ROW_SUMMARY")" "$(field cal_max "$ROW_SUMMARY")" "$(field cal_n "$ROW_SUMMARY")")")
}

# The X server's share over SECONDS of an idle screen, without the capture.
idle_share() {
  local before wall
  before=$(ticks "/proc/$xvfb_pid/stat")
  wall=$(date +%s%N)
  sleep "$1"
  awk -v t=$(($(ticks "/proc/$xvfb_pid/stat") - before)) -v w=$(($(date +%s%N) - wall)) \
    -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", 100 * t / hz / (w / 1e9) }'
}

# What the capture costs with the areas of a program at rest (WINDOW, its areas in ARGS).
capture_cost_rows() {
  local name=$1 window=$2 without with
  shift 2
  echo "$name at rest: what the capture costs, 10 s each"
  without=$(idle_share 10)
  echo "  without capture  Xvfb $without %"
  measure_row run_capture --idle "${line_area[@]}" "$@" --cpu "$name=$PROGRAM_PID" --cpu Xvfb="$xvfb_pid" 11 1 "$window"
  with=$(field cpu_Xvfb "$ROW_SUMMARY")
  capture_cost=$(awk -v a="$with" -v b="$without" 'BEGIN { printf "%.2f", a - b }')
  echo "  the capture      costs Xvfb $capture_cost % of one core; the rows' Xvfb shares are also given less it"
  notes+=("$(printf '%-24s at rest: %s %s %%; Xvfb %s %% without capture, %s %% with it (capture client %s %%)' \
    "$name" "$name" "$(field "cpu_$name" "$ROW_SUMMARY")" "$without" "$with" "$(field cpu_capture "$ROW_SUMMARY")")")
}

# Whether the row's figures meet the goals: quiet rows at least 58 frames per second, no gap
# over 35 ms, sound minus crossing within 5 ms on every beat, the beat display within one
# 60 Hz frame of the sound, the program at most 2 % and with the X server at most 3 %; busy
# rows at least 30 frames per second and no gap over 100 ms; dragged rows have none.
goals() {
  local kind=$1 summary=$2 program=$3
  if [ "$kind" = dragged ]; then
    echo "(no goal)"
    return
  fi
  awk -v kind="$kind" -v fps="$(field fps "$summary")" -v gap="$(field gap_max "$summary")" \
    -v n="$(field sp_n "$summary")" -v off="$(field sp_off "$summary")" -v dn="$(field disp_n "$summary")" \
    -v doff="$(field disp_off "$summary")" -v cpu="$(field "cpu_$program" "$summary")" \
    -v x="$(field cpu_Xvfb "$summary")" -v cost="$capture_cost" '
    function yes(ok) { return ok ? "yes" : "NO" }
    BEGIN {
      if (kind == "busy") { printf "fps %s gap %s", yes(fps >= 30), yes(gap <= 100); exit }
      printf "fps %s gap %s sync %s display %s cpu %s", yes(fps >= 58), yes(gap <= 35), yes(n > 0 && off == 0),
        yes(dn > 0 && doff == 0), yes(cpu <= 2 && cpu + x - cost <= 3)
    }'
}

# One row of a running program: KIND is quiet, busy or dragged. The dragged row takes the
# window by GRAB_X,GRAB_Y (window coordinates) from 1.5 s after START and puts it back after.
program_row() {
  local name=$1 window=$2 tempo=$3 kind=$4 grab_x=$5 grab_y=$6 interval before summary drag=()
  shift 6
  interval=$(awk -v t="$tempo" 'BEGIN { printf "%.4f", 60000 / t }')
  echo "$name, $kind, $long s at $tempo BPM"
  if [ "$kind" = busy ]; then start_busy_load 4; fi
  sleep 1
  load
  xdotool mousemove 0 0
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  local args=("${line_area[@]}" "$@" --key space --cpu "$name=$PROGRAM_PID" --cpu Xvfb="$xvfb_pid" --offset "$offset"
    --save "$E2E_ARTIFACTS/${name,,}-$tempo-$kind.wav" "$long" "$interval" "$window")
  if [ "$kind" = dragged ]; then
    before=$(window_position "$window")
    drag=(--drag "$window" "$grab_x" "$grab_y" $(((long - 4) / 2)))
  fi
  measure_row "${drag[@]}" run_capture "${args[@]}"
  if [ "$kind" = dragged ]; then
    echo "  window           put back at $before"
    xdotool windowmove --sync "$window" "${before%,*}" "${before#*,}" 2>/dev/null || true
  fi
  if [ "$kind" = busy ]; then stop_busy_load; fi
  summary=$ROW_SUMMARY
  local result
  result=$(goals "$kind" "$summary" "$name")
  echo "  goals            $result"
  table+=("$(awk -v row="$name $tempo $kind" -v cost="$capture_cost" -v result="$result" \
    -v f="$(tr ' ' '\n' <<<"$summary" | grep '=' | tr '\n' ' ')" -v program="$name" '
    BEGIN { n = split(f, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); v[kv[1]] = kv[2] }
      printf "%-24s %5.1f %5.1f %6.1f %6.1f %6.1f %5.0f %+6.2f %5.2f %+7.2f %3d/%-3d %+6.1f %+6.1f %5.2f %5.2f  %s\n", row,
        v["fps"], v["gap_med"], v["gap_p99"], v["gap_max"], v["gap_watched"], v["tip"], v["sp_cmean"], v["sp_std"], v["sp_cmax"],
        v["sp_off"], v["sp_n"], v["disp_cmean"], v["disp_cmax"], v["cpu_" program], v["cpu_Xvfb"] - cost, result }')")
  sleep 1
}

# All rows of one program.
program_rows() {
  local name=$1 title=$2 grab_x=$3 grab_y=$4 window tempo kind
  shift 4
  start_program "$programs/$name"
  window=$(wait_for_window "$title") || fail "$name did not open"
  sleep 2
  capture_cost_rows "$name" "$window" "$@"
  for tempo in 120 240; do
    set_tempo "$window" "$tempo"
    for kind in quiet busy dragged; do
      program_row "$name" "$window" "$tempo" "$kind" "$grab_x" "$grab_y" "$@"
    done
  done
  stop_program
  e2e_untrack "$PROGRAM_PID"
  cp "$E2E_DIR/$name.log" "$E2E_ARTIFACTS/${name,,}.log"
}

echo "machine: $(nproc) cores, $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC')"
load
start_session 2>/dev/null
xvfb_pid=${E2E_PIDS[0]}
[ "$(cat "/proc/$xvfb_pid/comm")" = Xvfb ] || fail "the first process of the session is not Xvfb"

calibration_row 48000 quiet
offset=$(awk -v m="$(field cal_median "$ROW_SUMMARY")" 'BEGIN { printf "%.2f", m == "nan" ? 0 : m }')
calibration_row 44100 quiet
calibration_row 48000 busy
echo "The capture's own sound minus picture: $offset ms (the median of the quiet 48 kHz calibration)"

program_rows Sonteva "Tiktavo Sonteva \(Preview Version\)" 60 460 "${sonteva_areas[@]}"
program_rows Metronome "^Tiktavo Metronom$" 150 -12 "${metronome_areas[@]}"

echo
echo "Goals: quiet rows at least 58 frames per second, no gap over 35 ms, sound - crossing within"
echo "5 ms on every beat (sync), the beat display within one 60 Hz frame of the sound, the program"
echo "at most 2 % of a core and with the X server at most 3 % (cpu); busy rows at least 30 frames per"
echo "second and no gap over 100 ms."
echo "Sound - crossing and display - sound are less the capture's own $offset ms; the X server's"
echo "share is less what the capture costs it with that program's areas."
echo
for note in "${notes[@]}"; do
  echo "$note"
done
echo
echo "Columns: frames per second; frame gaps: median, 99th percentile, largest, largest without a pause"
echo "of the capture; the tip's largest jump (px); sound - crossing: mean, std, largest, beats over 5 ms"
echo "off; beat display - sound: mean, largest (ms); CPU % of one core: the program, Xvfb less the capture."
printf "%-24s %5s %5s %6s %6s %6s %5s %6s %5s %7s %7s %6s %6s %5s %5s  %s\n" row fps "gap" p99 max seen tip "s-c" \
  std largest ">5ms" disp dmax prog Xvfb goals
for row in "${table[@]}"; do
  echo "$row"
done
load
