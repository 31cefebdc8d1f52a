#!/usr/bin/env bash
# Whether the beats keep their grid when the sound stops flowing for a moment, in a session of
# its own (Xvfb, openbox, a PulseAudio null sink; see tests/e2e/session.sh). Both programs at
# 120 and 275 BPM, one row each for:
#   process 0.1/0.4/1.5   the program's whole process stopped that many seconds (SIGSTOP,
#                         SIGCONT), as a desktop that freezes or swaps does;
#   server 0.4/2          the sound server stopped that many seconds;
#   window 1 s            the window thread sleeping 1 s at a time (METRONOME_STALL_MS=1000);
#   busy 4/8              four and eight `yes > /dev/null` beside the program for a minute.
# Reference rows play a click track with paplay (160 ms of buffer, as the programs hold) through
# the same server, with the same stalls of paplay's process and of the server. With PIPEWIRE=1
# the rows run again on PipeWire's PulseAudio server (with wireplumber), where it starts;
# PIPEWIRE_ONLY=1 runs those alone.
# Each row records the sink's monitor; the beats are read in the recording's own sample clock,
# which goes on through every stall of the program (the sink plays silence) and of the server
# (a null sink renders what it missed once it runs again). The grid is the first beat and the
# interval of the beats before the stall. A row prints: beats recorded; beats skipped, and how
# many the gap holds (the beats of the grid from when the stream ran dry, 120-160 ms after the
# stall began, to its end: a range where a beat lies near either edge); beats doubled (two on
# one place of the grid); beats off the grid by more than 1 ms (late, or cut off: a click cut at
# its head starts late, a piece of its tail lands anywhere); the largest distance of any beat
# after the stall from the grid (ms). Asserts nothing.
#   bench/stall_timing.sh build          (after building everything into build/)
# STALL_TIMING_SECONDS shortens the busy rows (default 60). A subset runs with STALL_ROWS (the
# rows, e.g. "server 2,busy 4"; "window 1" for the window row),
# STALL_PROGRAMS (e.g. "Sonteva"), STALL_TEMPOS (e.g. "120") and STALL_REFERENCES=0 (no paplay
# rows); by default everything runs.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
programs=$build/bin
clicktrack=$build/tools/clicktrack
onsets=$build/tools/onsets
busy_seconds=${STALL_TIMING_SECONDS:-60}
rows=${STALL_ROWS:-process 0.1,process 0.4,process 1.5,server 0.4,server 2,busy 4,busy 8,window 1}
tempos=${STALL_TEMPOS:-120 275}
programs_wanted=${STALL_PROGRAMS:-Sonteva Metronome}
export E2E_TIMEOUT=${E2E_TIMEOUT:-3600}
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/stall_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"
# shellcheck source=measuring.sh
source "$here/measuring.sh"

table=()
server=PulseAudio

# Prints the figures of the recording FILE with a stall from S to E ms after the recording was
# started (both 0 for none) and adds them to the table as row TITLE. The recording began a
# little before it was said to have started: the first beat, one interval after the press at
# FIRST ms (empty: not known), tells how much, and the stall is moved by that.
analyse() {
  local title=$1 file=$2 from=$3 to=$4 first=${5:-} figures
  echo "$title $from $to $first" >>"$E2E_ARTIFACTS/stalls.txt"
  figures=$("$onsets" --machine --list "$file" | awk -v S="$from" -v E="$to" -v P="$first" '
    /^onset=/ { split($1, a, "="); t[n++] = a[2] }
    function abs(x) { return x < 0 ? -x : x }
    function round(x) { return x < 0 ? -int(-x + 0.5) : int(x + 0.5) }
    END {
      if (n < 3) { print "beats=" n; exit }
      m = 0
      for (i = 1; i < n; i++) if (t[i] < S || S == E) d[m++] = t[i] - t[i - 1]
      if (m == 0) { print "beats=" n; exit }
      for (i = 0; i < m; i++) for (j = i + 1; j < m; j++) if (d[j] < d[i]) { x = d[i]; d[i] = d[j]; d[j] = x }
      # The median interval, refined by a line through the first beat over the beats it counts.
      I = d[int(m / 2)]
      sk = 0; kk = 0
      for (i = 1; i < n; i++) {
        if (S != E && t[i] >= S) break
        k = round((t[i] - t[0]) / I); sk += k * (t[i] - t[0]); kk += k * k
      }
      if (kk > 0) I = sk / kk
      doubled = 0; offgrid = 0; worst = 0; last = -1
      for (i = 0; i < n; i++) {
        k = round((t[i] - t[0]) / I)
        off = t[i] - t[0] - k * I
        if (k == last) doubled++
        else if (abs(off) > 1) offgrid++
        if ((S == E || t[i] > E) && abs(off) > worst) worst = abs(off)
        last = k
      }
      skipped = last + 1 - (n - doubled)
      lo = 0; hi = 0
      if (S != E && P != "") { S += t[0] - I - P; E += t[0] - I - P }
      if (S != E) {
        for (k = 0; k <= last; k++) {
          g = t[0] + k * I
          if (g >= S + 160 && g < E) lo++
          if (g >= S + 120 && g < E + 50) hi++
        }
      }
      printf "beats=%d interval=%.3f skipped=%d expected=%s doubled=%d off=%d worst=%.3f\n", n, I, skipped,
        lo == hi ? lo : lo "-" hi, doubled, offgrid, worst
    }')
  echo "  $figures"
  table+=("$(awk -v title="$title" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } }
    END { printf "%-34s %5s %9s %7s %6s %4s %4s %8s\n", title, f["beats"], f["interval"], f["skipped"],
          "(" f["expected"] ")", f["doubled"], f["off"], f["worst"] }' <<<"$figures")")
}

# Stops the processes PIDS (one word, blank-separated) for SECONDS while a recording runs;
# leaves the stall's start and end in ms of the recording (which began at BEGAN) in STALL_FROM
# and STALL_TO.
stall() {
  local pids=$1 seconds=$2 began=$3
  STALL_FROM=$(($(now_ms) - began))
  # shellcheck disable=SC2086
  kill -STOP $pids
  sleep "$seconds"
  # shellcheck disable=SC2086
  kill -CONT $pids
  STALL_TO=$(($(now_ms) - began))
}

# Puts PipeWire with its PulseAudio server and a session manager in place of the PulseAudio
# server, on a session bus of its own, with a null sink of the same name; SERVER_PIDS are then
# the processes a stopped server stops (the graph and the PulseAudio server). False when it
# does not answer.
start_pipewire() {
  local config=$E2E_DIR/pipewire-config graph pulse
  e2e_stop_pid "$E2E_PULSE_PID"
  e2e_untrack "$E2E_PULSE_PID"
  mkdir -p "$config/pipewire/pipewire.conf.d"
  cat >"$config/pipewire/pipewire.conf.d/null-sink.conf" <<CONF
context.objects = [
  { factory = adapter
    args = { factory.name = support.null-audio-sink node.name = "$E2E_SINK" media.class = "Audio/Sink"
             audio.position = [ FL FR ] audio.rate = 44100 object.linger = true } }
]
CONF
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_DIR/pipewire-bus" \
    >"$E2E_DIR/pipewire-dbus.log" 2>&1 &
  e2e_track $!
  e2e_wait_until 10 grep -q . "$E2E_DIR/pipewire-bus" || return 1
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_DIR/pipewire-bus")
  export DBUS_SESSION_BUS_ADDRESS
  XDG_CONFIG_HOME=$config pipewire >"$E2E_DIR/pipewire.log" 2>&1 &
  graph=$!
  e2e_track "$graph"
  sleep 1
  XDG_CONFIG_HOME=$config wireplumber >"$E2E_DIR/wireplumber.log" 2>&1 &
  e2e_track $!
  XDG_CONFIG_HOME=$config pipewire-pulse >"$E2E_DIR/pipewire-pulse.log" 2>&1 &
  pulse=$!
  e2e_track "$pulse"
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  e2e_wait_until 15 pactl info || return 1
  e2e_wait_until 15 eval 'pactl list short sinks | grep -q "$E2E_SINK"' || return 1
  timeout 10 pactl set-default-sink "$E2E_SINK" || return 1
  SERVER_PIDS="$graph $pulse"
}

# One row of a running program (WINDOW, START at X,Y): KIND is process, server, window or busy,
# AMOUNT the seconds of the stall or the busy processes.
program_row() {
  local name=$1 window=$2 x=$3 y=$4 tempo=$5 kind=$6 amount=$7 file began pressed
  echo "$name, $tempo BPM, $kind $amount ($server)"
  file=$E2E_ARTIFACTS/${name,,}-$tempo-$kind-$amount-${server,,}.wav
  if [ "$kind" = busy ]; then start_busy_load "$amount"; fi
  sleep 1
  start_recording "$file"
  began=$(now_ms)
  click_in_window "$window" "$x" "$y"
  pressed=$(($(now_ms) - began))
  STALL_FROM=0 STALL_TO=0
  case $kind in
  process)
    sleep 3
    stall "$PROGRAM_PID" "$amount" "$began"
    sleep 4
    ;;
  server)
    sleep 3
    stall "$SERVER_PIDS" "$amount" "$began"
    sleep 4
    ;;
  window) sleep 12 ;;
  busy) sleep "$busy_seconds" ;;
  esac
  click_in_window "$window" "$x" "$y"
  sleep 0.5
  stop_recording
  if [ "$kind" = busy ]; then stop_busy_load; fi
  analyse "$name $tempo $kind $amount ${server}" "$file" "$STALL_FROM" "$STALL_TO" "$pressed"
  sleep 2.5
}

# A reference row: a click track at 120 BPM through paplay, its process (KIND process) or the
# server (KIND server) stopped AMOUNT seconds 3 s in.
reference_row() {
  local kind=$1 amount=$2 track=$E2E_DIR/track.wav file player began
  echo "Reference click track through paplay, $kind $amount ($server)"
  file=$E2E_ARTIFACTS/reference-$kind-$amount-${server,,}.wav
  "$clicktrack" "$programs/Sounds/Klack.wav" "$track" 18 500
  start_recording "$file"
  began=$(now_ms)
  paplay --latency-msec=160 "$track" &
  player=$!
  e2e_track "$player"
  sleep 3
  if [ "$kind" = process ]; then
    stall "$player" "$amount" "$began"
  else
    stall "$SERVER_PIDS" "$amount" "$began"
  fi
  wait "$player" || true
  e2e_untrack "$player"
  sleep 0.5
  stop_recording
  analyse "reference $kind $amount $server" "$file" "$STALL_FROM" "$STALL_TO"
}

# The rows chosen of one program at the tempos chosen.
program_rows() {
  local name=$1 title=$2 x=$3 y=$4 window tempo kind amount row chosen stalls
  [[ " $programs_wanted " == *" $name "* ]] || return 0
  for tempo in $tempos; do
    IFS=, read -ra chosen <<<"$rows"
    stalls=()
    for row in "${chosen[@]}"; do
      if [ "$row" != "window 1" ]; then stalls+=("$row"); fi
    done
    if [ ${#stalls[@]} -gt 0 ]; then
      start_program "$programs/$name"
      window=$(wait_for_window "$title") || fail "$name did not open"
      sleep 2
      set_tempo "$window" "$tempo"
      for row in "${stalls[@]}"; do
        read -r kind amount <<<"$row"
        program_row "$name" "$window" "$x" "$y" "$tempo" "$kind" "$amount"
      done
      stop_program
      e2e_untrack "$PROGRAM_PID"
    fi
    [[ ",$rows," == *",window 1,"* ]] || continue
    METRONOME_STALL_MS=1000 start_program "$programs/$name"
    window=$(wait_for_window "$title") || fail "$name did not open with the stalling window thread"
    sleep 2
    set_tempo "$window" "$tempo"
    program_row "$name" "$window" "$x" "$y" "$tempo" window 1
    stop_program
    e2e_untrack "$PROGRAM_PID"
  done
}

all_rows() {
  if [ "${STALL_REFERENCES:-1}" != 0 ]; then
    reference_row process 0.4
    reference_row server 0.4
  fi
  program_rows Sonteva "Tiktavo Sonteva \(Preview Version\)" 668 463
  program_rows Metronome "^Tiktavo Metronom$" 106 452
}

echo "machine: $(nproc) cores, $(uname -r); $(date -u '+%Y-%m-%d %H:%M UTC')"
load
start_session 2>/dev/null
SERVER_PIDS=$E2E_PULSE_PID
if [ "${PIPEWIRE_ONLY:-0}" != 1 ]; then all_rows; fi
if [ "${PIPEWIRE:-0}" = 1 ] || [ "${PIPEWIRE_ONLY:-0}" = 1 ]; then
  if start_pipewire; then
    server=PipeWire
    all_rows
  else
    echo "PipeWire's PulseAudio server did not start here; no PipeWire rows"
  fi
fi

echo
echo "All rows (beats recorded; the interval read before the stall, ms; skipped and what the gap"
echo "holds; doubled; off the grid by more than 1 ms; largest distance from the old grid after"
echo "the stall, ms)"
printf "%-34s %5s %9s %7s %6s %4s %4s %8s\n" row beats interval skipped "(gap)" "2x" off "grid ms"
for row in "${table[@]}"; do
  echo "$row"
done
load
