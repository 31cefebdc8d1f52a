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
# PIPEWIRE_ONLY=1 runs those alone. There the sink is recorded through pw-record, a client of
# PipeWire's graph itself, run in real time so that it misses no cycle: parec is a client of
# pipewire-pulse, which a stopped server stops along with the graph, and after the stall it
# often heard nothing (nor did a second parec started 200 ms after it) where pw-record heard
# the beats. One recording holds the whole stall on either server.
# Each row runs stall_moments, which records the sink's monitor and reads a strip across the
# pendulum line from the X server every millisecond, all on the steady clock, and stops the
# processes itself 3 s after START (START is pressed a second after it began, so that it sees
# the pendulum at rest). The recording is fitted to the steady clock through the arrival times
# of its data, and fitted anew after a stretch without data: a stopped server's recording need
# not hold the time it was stopped (PipeWire's null sink renders some of what it missed at once
# as it goes on; PulseAudio's renders all of it), so beats before and after compare in real
# time. Where the clock was fitted anew, the row prints how far it jumped and how much slower
# the new piece runs ("clock_jumps": about 0 on PulseAudio; on PipeWire the part of the stall
# it did not render). The grid is the first beat and the interval of a line through it over the
# beats before the stall. A row prints: beats recorded; beats skipped (up to the end of the
# recording), and how many the gap holds (the beats of the grid from when the stream ran dry to
# its end, on the steady clock: the stream holds 120 to 160 ms, less the 40 ms a null sink
# renders ahead of its monitor, so it runs dry 80 to 160 ms after the stall began; a range where
# a beat lies near either edge); beats doubled (two on one place of the grid); beats off
# the grid by more than 1 ms (late, or cut off: a click cut at its head starts late, a piece of
# its tail lands anywhere); the largest distance of any beat after the stall from the grid
# (ms); the first moment the pendulum is seen passing the vertical after the stall (from the
# first frame after its end that shows the pendulum moved on, not counting the jump to that
# frame from the picture that stood still, nor a frame drawn before a stall of the whole
# process) minus the grid's beat there (ms), and in brackets the median of
# the same before the stall (where the picture stands against the recorded sound in steady
# running: here about +3 to +4 ms on PulseAudio, -19 to -22 ms on PipeWire); "-" for rows without
# a stall (busy, window). The row's own line gives also when that crossing came after the
# stall's end and how far apart its frames were, and the largest distance from the grid of any
# crossing after the stall (a picture that comes back on the grid and then slips shows there).
# Asserts nothing.
#   bench/stall_timing.sh build          (after building everything into build/)
# STALL_TIMING_SECONDS shortens the busy rows (default 60). A subset runs with STALL_ROWS (the
# rows, e.g. "server 2,busy 4"; "window 1" for the window row; a row named twice runs twice),
# STALL_PROGRAMS (e.g. "Sonteva"; "none" for the paplay rows alone), STALL_TEMPOS (e.g. "120")
# and STALL_REFERENCES (the paplay rows, "process 0.4,server 0.4" by default; 0 for none).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
programs=$build/bin
clicktrack=$build/tools/clicktrack
moments=$build/bench/stall_moments
busy_seconds=${STALL_TIMING_SECONDS:-60}
rows=${STALL_ROWS:-process 0.1,process 0.4,process 1.5,server 0.4,server 2,busy 4,busy 8,window 1}
tempos=${STALL_TEMPOS:-120 275}
programs_wanted=${STALL_PROGRAMS:-Sonteva Metronome}
references=${STALL_REFERENCES:-process 0.4,server 0.4}
if [ "$references" = 0 ]; then references=; fi
export E2E_TIMEOUT=${E2E_TIMEOUT:-3600}
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/stall_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"
# shellcheck source=measuring.sh
source "$here/measuring.sh"

table=()
server=PulseAudio
# The strip across the pendulum line that stall_moments reads, and where the line stands at
# rest (both programs draw the pendulum alike; see picture_timing.sh).
line_area=(--line "0,58,308,5" --pivot-x 154)

# Prints the figures of the moments stall_moments left in FILE and adds them to the table as
# row TITLE. The grid is the first beat and the interval of a line through it over the beats
# before the stall (all beats when there was none).
analyse() {
  local title=$1 file=$2 figures
  figures=$(awk '
    $1 == "stall" { S = $2; E = $3 }
    $1 == "end" { ending = $2 }
    $1 == "beat" { t[n++] = $2 }
    $1 == "frame" {
      # The first frame after the stall that shows the pendulum moved, from one drawn at most
      # 100 ms before it: where nothing was drawn during the stall (the whole process stood
      # still), the first frame after it was drawn before it.
      if (S != E && $2 >= E && moved == "" && nf > 0 && $3 != picture && $2 - drawn <= 100) moved = $2
      picture = $3; drawn = $2; nf++
    }
    $1 == "crossing" { c[m] = $2; cb[m] = $3; ca[m++] = $4 }
    $1 == "clock" { jumps = jumps sprintf(" %+.1f ms (%+d ppm)", $3, $4) }
    function abs(x) { return x < 0 ? -x : x }
    function round(x) { return x < 0 ? -int(-x + 0.5) : int(x + 0.5) }
    END {
      if (S == "") S = E = 0
      if (jumps != "") printf "clock_jumps=%s\n", jumps
      if (n < 3) { print "beats=" n; exit }
      k = 0
      for (i = 1; i < n; i++) if (t[i] < S || S == E) d[k++] = t[i] - t[i - 1]
      if (k == 0) { print "beats=" n; exit }
      for (i = 0; i < k; i++) for (j = i + 1; j < k; j++) if (d[j] < d[i]) { x = d[i]; d[i] = d[j]; d[j] = x }
      # The median interval, refined by a line through the first beat over the beats it counts.
      I = d[int(k / 2)]
      sk = 0; kk = 0
      for (i = 1; i < n; i++) {
        if (S != E && t[i] >= S) break
        g = round((t[i] - t[0]) / I); sk += g * (t[i] - t[0]); kk += g * g
      }
      if (kk > 0) I = sk / kk
      doubled = 0; offgrid = 0; worst = 0; after = 0; last = -1
      for (i = 0; i < n; i++) {
        g = round((t[i] - t[0]) / I)
        off = t[i] - t[0] - g * I
        if (g == last) doubled++
        else if (abs(off) > 1) offgrid++
        if (S == E || t[i] > E) { after++; if (abs(off) > worst) worst = abs(off) }
        last = g
      }
      # Beats missing up to the end of the recording count too (a click needs 50 ms of it).
      if (ending != "" && int((ending - 50 - t[0]) / I) > last) last = int((ending - 50 - t[0]) / I)
      skipped = last + 1 - (n - doubled)
      lo = 0; hi = 0
      if (S != E) {
        for (g = 0; g <= last; g++) {
          b = t[0] + g * I
          if (b >= S + 160 && b < E) lo++
          if (b >= S + 80 && b < E + 50) hi++
        }
      }
      # The picture: each crossing of the vertical against the grid; their median before the
      # stall (of the crossings between frames at most 50 ms apart), and the first after it
      # from the first frame that shows the pendulum moved after the stall on, leaving out the
      # jump to that frame from the picture that stood still during the stall.
      p = 0; first = "-"; gap = ""; pworst = 0
      for (i = 0; i < m; i++) {
        if (c[i] < t[0] - I / 2) continue
        off = c[i] - t[0] - round((c[i] - t[0]) / I) * I
        if ((S == E || ca[i] < S) && ca[i] - cb[i] <= 50) q[p++] = off
        if (S != E && moved != "" && cb[i] >= moved - 0.01) {
          if (first == "-") { first = sprintf("%+.1f", off); gap = ca[i] - cb[i]; at = c[i] - E }
          if (abs(off) > abs(pworst)) pworst = off
        }
      }
      for (i = 0; i < p; i++) for (j = i + 1; j < p; j++) if (q[j] < q[i]) { x = q[i]; q[i] = q[j]; q[j] = x }
      printf "beats=%d interval=%.3f skipped=%d expected=%s doubled=%d off=%d worst=%s picture=%s picture_before=%s", n, I,
        skipped, lo == hi ? lo : lo "-" hi, doubled, offgrid, after ? sprintf("%.3f", worst) : "-", first,
        p ? sprintf("%+.1f", q[int(p / 2)]) : "-"
      if (gap != "") printf " picture_at=%.0f picture_frames=%.1f picture_largest=%+.1f", at, gap, pworst
      printf "\n"
    }' "$file")
  sed 's/^/  /' <<<"$figures"
  table+=("$(awk -v title="$title" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] } }
    END { printf "%-38s %5s %9s %7s %6s %4s %4s %8s %7s %8s\n", title, f["beats"], f["interval"], f["skipped"],
          "(" f["expected"] ")", f["doubled"], f["off"], f["worst"], f["picture"], "(" f["picture_before"] ")" }' \
    <<<"$(grep -v '^clock_jumps' <<<"$figures")")")
}

# Runs stall_moments (its options and SECONDS in ARGS) into FILE in the background at a raised
# priority where that is allowed, so that its reads keep their pace on a busy machine; its
# process id is left in MOMENTS_PID. On PipeWire it records through pw-record.
start_moments() {
  local file=$1 recorder=()
  shift
  if [ "$server" = PipeWire ]; then recorder=(--pipewire); fi
  nice -n -10 "$moments" --monitor "$PULSE_SINK.monitor" "${recorder[@]}" "$@" >"$file" &
  MOMENTS_PID=$!
  e2e_track "$MOMENTS_PID"
}

# Waits for the stall_moments that start_moments began.
finish_moments() {
  wait "$MOMENTS_PID" || echo "  stall_moments failed"
  e2e_untrack "$MOMENTS_PID"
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

# The path in E2E_ARTIFACTS, without extension, for the files of a row named NAME: a row chosen
# twice keeps the files of each run (NAME-2, NAME-3 and so on).
fresh_base() {
  local base=$E2E_ARTIFACTS/$1 candidate=$E2E_ARTIFACTS/$1 n=2
  while [ -e "$candidate.txt" ]; do
    candidate=$base-$n
    n=$((n + 1))
  done
  echo "$candidate"
}

# One row of a running program (WINDOW, START at X,Y): KIND is process, server, window or busy,
# AMOUNT the seconds of the stall or the busy processes. START is pressed a second after the
# reads began (they see the pendulum at rest first), the stall begins 3 s later.
program_row() {
  local name=$1 window=$2 x=$3 y=$4 tempo=$5 kind=$6 amount=$7 base file pids seconds stop=()
  echo "$name, $tempo BPM, $kind $amount ($server)"
  base=$(fresh_base "${name,,}-$tempo-$kind-$amount-${server,,}")
  case $kind in
  process | server)
    if [ "$kind" = process ]; then pids=$PROGRAM_PID; else pids=${SERVER_PIDS// /,}; fi
    stop=(--stop "$pids" --at 4 --for "$amount")
    seconds=$(awk -v a="$amount" 'BEGIN { print 8 + a }')
    ;;
  window) seconds=13 ;;
  busy)
    start_busy_load "$amount"
    seconds=$((1 + busy_seconds))
    ;;
  esac
  sleep 1
  start_moments "$base.txt" --window "$window" "${line_area[@]}" "${stop[@]}" --save "$base.wav" "$seconds"
  sleep 1
  click_in_window "$window" "$x" "$y"
  finish_moments
  click_in_window "$window" "$x" "$y"
  if [ "$kind" = busy ]; then stop_busy_load; fi
  analyse "$name $tempo $kind $amount ${server}" "$base.txt"
  sleep 2.5
}

# A reference row: a click track at 120 BPM through paplay, its process (KIND process) or the
# server (KIND server) stopped AMOUNT seconds 3 s in.
reference_row() {
  local kind=$1 amount=$2 track=$E2E_DIR/track.wav base player pids
  echo "Reference click track through paplay, $kind $amount ($server)"
  base=$(fresh_base "reference-$kind-$amount-${server,,}")
  # The track outlasts the recording, so that every beat missing in it counts.
  "$clicktrack" "$programs/Sounds/Klack.wav" "$track" 24 500
  paplay --latency-msec=160 "$track" &
  player=$!
  e2e_track "$player"
  if [ "$kind" = process ]; then pids=$player; else pids=${SERVER_PIDS// /,}; fi
  start_moments "$base.txt" --stop "$pids" --at 3 --for "$amount" --save "$base.wav" 10
  finish_moments
  e2e_stop_pid "$player"
  e2e_untrack "$player"
  analyse "reference $kind $amount $server" "$base.txt"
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
  local row kind amount chosen
  IFS=, read -ra chosen <<<"$references"
  for row in "${chosen[@]}"; do
    read -r kind amount <<<"$row"
    reference_row "$kind" "$amount"
  done
  program_rows Sonteva "Tiktavo Sonteva \(Preview Version\)" 668 463
  program_rows Metronome "^Tiktavo Metronom$" 106 452
}

if [ "${PIPEWIRE:-0}" = 1 ] || [ "${PIPEWIRE_ONLY:-0}" = 1 ]; then
  # shellcheck source=../scripts/setup.sh
  source "$here/../scripts/setup.sh"
  ensure_packages pipewire pipewire-pulse wireplumber
fi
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
echo "All rows, on the steady clock (beats recorded; the interval read before the stall, ms; skipped"
echo "and what the gap holds; doubled; off the grid by more than 1 ms; largest distance from the old"
echo "grid after the stall, ms; the first crossing of the vertical by the pendulum after the stall"
echo "minus the grid, ms, and in brackets the median of the crossings before it)"
printf "%-38s %5s %9s %7s %6s %4s %4s %8s %7s %8s\n" row beats interval skipped "(gap)" "2x" off "grid ms" picture "(before)"
for row in "${table[@]}"; do
  echo "$row"
done
load
