# shellcheck shell=bash
# End-to-end session: a virtual screen with a window manager and a private sound server, for
# running the real programs, driving them, looking at them and recording what they play.
# Sourced by the test scripts (which set -euo pipefail themselves):
#
#   source "$(dirname "$0")/session.sh"
#   start_session                      # Xvfb + openbox + PulseAudio with a null sink
#   start_recording "$E2E_DIR/out.wav" # records everything played into the sink
#   start_accessibility_bus            # session bus and AT-SPI bus, for screen reader tests
#   start_program "$bin/Sonteva"       # runs a program in the session; PID in PROGRAM_PID
#   win=$(wait_for_window "Tiktavo Sonteva")
#   screenshot "$E2E_ARTIFACTS/start.png" "$win"   # without "$win": the whole screen
#   click_in_window "$win" 480 300
#   stop_recording
#   stop_program; wait_for_exit PID SECONDS; fail "message"; e2e_track PID (stop it at the end)
#   e2e_at_exit "command"              # runs at the end, once the session's processes are stopped
#   start_weston                       # weston on the virtual screen, with XWayland
#   read -r left top width height < <(weston_window_box "$E2E_ARTIFACTS/shot.png")
#
# After start_session these are exported: DISPLAY, PULSE_SERVER, PULSE_SINK (the null sink),
# XDG_RUNTIME_DIR (fresh and private, so single-instance locks start clean), QT_QPA_PLATFORM=xcb,
# E2E_DIR (scratch folder, removed at the end) and E2E_ARTIFACTS (kept: screenshots and
# recordings worth looking at afterwards, and the session's logs when the test fails; default
# e2e-artifacts/<script> in the working folder, which is build/tests/e2e under ctest).
# Everything the session starts is stopped when the script exits, however it exits; a watchdog
# ends the script after E2E_TIMEOUT seconds (default 150) and cleans up even if the script is
# killed outright. E2E_KEEP=1 keeps E2E_DIR. E2E_SCREEN sets the virtual screen's size and depth
# (default 1024x768x24), for windows drawn at twice the density.

E2E_SINK=e2e
E2E_PIDS=()
E2E_AT_EXIT=()
E2E_RECORDER_PID=
E2E_WATCHDOG_PID=
PROGRAM_PID=

e2e_log() { printf 'e2e: %s\n' "$*" >&2; }

# Ends the test with a message; the exit trap cleans up.
fail() {
  e2e_log "FAIL: $*"
  exit 1
}

# True while the process runs (a zombie that is not yet reaped counts as ended).
e2e_alive() {
  local pid=$1 stat
  [ -r "/proc/$pid/stat" ] || return 1
  read -r stat <"/proc/$pid/stat" 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Polls COMMAND... every 0.1 s until it succeeds or SECONDS have passed.
e2e_wait_until() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Remembers a process the session started, so that it is stopped at the end.
e2e_track() {
  E2E_PIDS+=("$1")
  echo "$1" >>"$E2E_DIR/pids"
}

# Stops one process: SIGNAL (default TERM), then KILL after 5 s; reaps it.
e2e_stop_pid() {
  local pid=$1 signal=${2:-TERM} tries=50
  if e2e_alive "$pid"; then
    kill "-$signal" "$pid" 2>/dev/null || true
    while e2e_alive "$pid" && [ "$tries" -gt 0 ]; do
      sleep 0.1
      tries=$((tries - 1))
    done
    if e2e_alive "$pid"; then
      e2e_log "process $pid ignored SIG$signal; killing it"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  wait "$pid" 2>/dev/null || true
}

# Ends the script after the deadline, and cleans up after it if it dies without doing so.
e2e_start_watchdog() {
  local main=$$ limit=${E2E_TIMEOUT:-150} dir=$E2E_DIR keep=${E2E_KEEP:-0}
  local deadline=$((EPOCHSECONDS + limit))
  (
    trap - EXIT INT TERM
    warned=0
    while [ -d "/proc/$main" ]; do
      if [ "$EPOCHSECONDS" -ge "$deadline" ]; then
        if [ "$warned" = 0 ]; then
          printf 'e2e: FAIL: the test ran longer than %s s; stopping it\n' "$limit" >&2
          kill -TERM "$main" 2>/dev/null || true
          warned=1
        elif [ "$EPOCHSECONDS" -ge $((deadline + 15)) ]; then
          kill -KILL "$main" 2>/dev/null || true
        fi
      fi
      sleep 0.5
    done
    # The script is gone. Whatever it left running is stopped here.
    if [ -f "$dir/pids" ]; then
      while read -r pid; do
        kill -KILL "$pid" 2>/dev/null || true
      done <"$dir/pids"
    fi
    [ "$keep" = 1 ] || rm -rf "$dir"
  ) </dev/null >/dev/null &
  E2E_WATCHDOG_PID=$!
}

e2e_start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp -br -noreset \
    3>"$E2E_DIR/display" >"$E2E_DIR/xvfb.log" 2>&1 &
  e2e_track $!
  e2e_wait_until 15 grep -q '[0-9]' "$E2E_DIR/display" || fail "Xvfb did not start (see $E2E_DIR/xvfb.log)"
  DISPLAY=":$(tr -dc 0-9 <"$E2E_DIR/display")"
  export DISPLAY
  e2e_wait_until 10 xdpyinfo || fail "display $DISPLAY does not answer"
}

e2e_start_openbox() {
  openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
  e2e_track $!
  e2e_wait_until 15 e2e_window_manager_ready || fail "openbox did not start (see $E2E_DIR/openbox.log)"
}

e2e_window_manager_ready() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }

# Starts the sound server on the session's socket; its PID is left in E2E_PULSE_PID. Called
# again after the server was stopped, it starts a new one on the same socket. It asks for
# real-time scheduling, as a desktop's sound server does, so that a busy machine does not
# starve it.
e2e_start_pulseaudio() {
  local socket=$E2E_DIR/pulse.sock
  mkdir -p "$E2E_DIR/pulse-home"
  env -u DISPLAY HOME="$E2E_DIR/pulse-home" XDG_CONFIG_HOME="$E2E_DIR/pulse-home/.config" \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    pulseaudio --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit -n \
    --use-pid-file=no --realtime=yes --high-priority=yes --log-target=stderr \
    -L "module-null-sink sink_name=$E2E_SINK rate=44100 channels=2 norewinds=1" \
    -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
    >>"$E2E_DIR/pulseaudio.log" 2>&1 &
  E2E_PULSE_PID=$!
  e2e_track "$E2E_PULSE_PID"
  export PULSE_SERVER=unix:$socket
  export PULSE_SINK=$E2E_SINK
  e2e_wait_until 15 pactl info || fail "PulseAudio did not start (see $E2E_DIR/pulseaudio.log)"
  timeout 10 pactl set-default-sink "$E2E_SINK" || fail "cannot make $E2E_SINK the default sink"
}

# Starts the virtual screen, the window manager and the sound server; cleans up at exit.
start_session() {
  E2E_DIR=$(mktemp -d /tmp/e2e.XXXXXXXX)
  export E2E_DIR
  local script
  script=$(basename "$0" .sh)
  export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$PWD/e2e-artifacts/$script}
  mkdir -p "$E2E_ARTIFACTS"
  trap stop_session EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'e2e_log "failed at line $LINENO: $BASH_COMMAND"' ERR
  e2e_start_watchdog

  mkdir -m 0700 "$E2E_DIR/runtime"
  export XDG_RUNTIME_DIR=$E2E_DIR/runtime
  export QT_QPA_PLATFORM=xcb
  e2e_start_xvfb
  e2e_start_openbox
  e2e_start_pulseaudio
  e2e_log "session on display $DISPLAY, sound server $PULSE_SERVER, scratch $E2E_DIR"
}

# Runs COMMAND (one string, for eval) at the end of the test, once everything the session
# started is stopped; the last one given runs first.
e2e_at_exit() { E2E_AT_EXIT+=("$1"); }

# Stops everything the session started, newest first. Runs at exit; safe to call twice.
stop_session() {
  local status=$? i errexit=0
  trap - EXIT INT TERM ERR
  [[ $- == *e* ]] && errexit=1
  set +e
  if [ -n "$E2E_RECORDER_PID" ]; then
    e2e_stop_pid "$E2E_RECORDER_PID" INT
    E2E_RECORDER_PID=
  fi
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    e2e_stop_pid "${E2E_PIDS[$i]}"
  done
  E2E_PIDS=()
  for ((i = ${#E2E_AT_EXIT[@]} - 1; i >= 0; i--)); do
    eval "${E2E_AT_EXIT[$i]}"
  done
  E2E_AT_EXIT=()
  if [ -n "$E2E_WATCHDOG_PID" ]; then
    e2e_stop_pid "$E2E_WATCHDOG_PID"
    E2E_WATCHDOG_PID=
  fi
  if [ -n "${E2E_DIR:-}" ] && [ -d "$E2E_DIR" ]; then
    if [ "$status" != 0 ]; then
      cp "$E2E_DIR"/*.log "$E2E_ARTIFACTS/" 2>/dev/null || true
      e2e_log "logs of the session copied to $E2E_ARTIFACTS"
    fi
    [ "${E2E_KEEP:-0}" = 1 ] || rm -rf "$E2E_DIR"
  fi
  if [ "$errexit" = 1 ]; then
    set -e
  fi
}

# Starts a session bus with the accessibility bus beside it, as a desktop has them, and exports
# DBUS_SESSION_BUS_ADDRESS. A program started afterwards offers its controls to screen readers
# through AT-SPI once one asks for them (screen_reader.py enable, as Orca does).
start_accessibility_bus() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_DIR/dbus-address" \
    >"$E2E_DIR/dbus.log" 2>&1 &
  e2e_track $!
  e2e_wait_until 10 grep -q . "$E2E_DIR/dbus-address" || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_DIR/dbus-address")
  export DBUS_SESSION_BUS_ADDRESS
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_DIR/at-spi.log" 2>&1 &
  e2e_track $!
  e2e_wait_until 10 e2e_accessibility_bus_ready || fail "the accessibility bus did not start (see $E2E_DIR/at-spi.log)"
}

e2e_accessibility_bus_ready() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}

# Records what is played into the sink, as a 44.1 kHz 16-bit stereo wave file, until
# stop_recording. Returns once the recorder is connected, so nothing played after it is lost.
start_recording() {
  local file=$1
  [ -z "$E2E_RECORDER_PID" ] || fail "a recording is already running"
  parec --device="$E2E_SINK.monitor" --file-format=wav --format=s16le --rate=44100 --channels=2 \
    --latency-msec=20 "$file" 2>"$E2E_DIR/parec.log" &
  E2E_RECORDER_PID=$!
  e2e_track "$E2E_RECORDER_PID"
  e2e_wait_until 10 e2e_recorder_connected || fail "the recorder did not connect (see $E2E_DIR/parec.log)"
  E2E_RECORDING=$file
}

e2e_recorder_connected() { [ -n "$(pactl list short source-outputs 2>/dev/null)" ]; }

# Ends the recording; SIGINT lets parec finish the wave header.
stop_recording() {
  [ -n "$E2E_RECORDER_PID" ] || fail "no recording is running"
  e2e_stop_pid "$E2E_RECORDER_PID" INT
  E2E_RECORDER_PID=
  [ -s "$E2E_RECORDING" ] || fail "the recording $E2E_RECORDING is empty"
}

# Runs a program in the session in the background; its PID is left in PROGRAM_PID and its
# output in $E2E_DIR/<name>.log. It is stopped at the end of the session if still running.
start_program() {
  local name
  name=$(basename "$1")
  "$@" >"$E2E_DIR/$name.log" 2>&1 &
  PROGRAM_PID=$!
  e2e_track "$PROGRAM_PID"
}

# Stops a program started with start_program (TERM, then KILL after 5 s).
stop_program() { e2e_stop_pid "${1:-$PROGRAM_PID}"; }

# Waits up to SECONDS (default 10) for the process PID to end; fails if it is still running.
wait_for_exit() {
  local pid=$1 seconds=${2:-10}
  e2e_wait_until "$seconds" e2e_ended "$pid" || {
    e2e_log "process $pid still runs after $seconds s"
    return 1
  }
}

e2e_ended() { ! e2e_alive "$1"; }

# Clicks the left mouse button at X,Y inside WINDOW (pixels from its top-left corner).
# A synced move to where the pointer already is waits for ever, so the pointer leaves first.
click_in_window() {
  xdotool mousemove 0 0 && sleep 0.1
  timeout 10 xdotool mousemove --sync --window "$1" "$2" "$3" click 1 || fail "cannot click into window $1"
}

# Prints the id of the first visible window whose title matches NAME (a regular expression),
# waiting for it up to SECONDS (default 20); fails when none appears.
wait_for_window() {
  local name=$1 seconds=${2:-20} id
  id=$(timeout "$seconds" xdotool search --sync --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || {
    e2e_log "no window \"$name\" appeared within $seconds s"
    return 1
  }
  echo "$id"
}

# Drags with the left button from X0,Y0 inside WINDOW by DX,DY pixels on the screen, in STEPS
# moves (default 10), then releases. Screen coordinates, so a window that follows the pointer
# does not change where the pointer goes.
drag_in_window() {
  local window=$1 x0=$2 y0=$3 dx=$4 dy=$5 steps=${6:-10} x y step
  xdotool mousemove --window "$window" "$x0" "$y0"
  sleep 0.2
  eval "$(xdotool getmouselocation --shell)"
  x=$X
  y=$Y
  xdotool mousedown 1
  for step in $(seq 1 "$steps"); do
    xdotool mousemove $((x + dx * step / steps)) $((y + dy * step / steps))
    sleep 0.05
  done
  xdotool mouseup 1
  sleep 0.2
}

# Saves the whole screen, or with a window id only that window's inside, as a PNG.
screenshot() {
  timeout 20 import -window "${2:-root}" "$1" || fail "cannot take a screenshot into $1"
}

# Reads the onset figures of a recording into the associative array ONSETS (count, mean, std,
# min, max, first; milliseconds). Extra arguments go to the analyser before the file.
read_onsets() {
  local analyser=$1 file=$2 pair figures
  shift 2
  figures=$("$analyser" --machine "$@" "$file") || fail "cannot analyse $file"
  e2e_log "onsets of $(basename "$file"): $figures"
  declare -gA ONSETS=()
  for pair in $figures; do
    ONSETS[${pair%%=*}]=${pair#*=}
  done
}

# True when the awk condition holds for the given name=value pairs.
holds() {
  local condition=$1
  shift
  local args=() pair
  for pair in "$@"; do args+=(-v "$pair"); done
  awk "${args[@]}" "BEGIN { exit !($condition) }"
}

# The time in milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Fails unless the recording holds MIN_COUNT to MAX_COUNT beats every INTERVAL ms: the
# intervals within 1 ms of it average it within 0.05 ms, and none is shorter (a doubled or
# early beat). A loaded machine can make the sound server itself stall for a moment, which
# delays every later sound alike and shows as one long interval: two such are allowed, the
# benchmarks measure them. Leaves the figures in ONSETS, and the count of intervals more than
# 1 ms off in OFF_INTERVALS.
expect_steady_beats() {
  local analyser=$1 file=$2 interval=$3 min_count=$4 max_count=$5 figures short steady
  read_onsets "$analyser" "$file"
  figures=$("$analyser" --machine --list "$file" | awk -F'[= ]' -v i="$interval" '
    /^onset=/ {
      if (seen) {
        d = $2 - last
        if (d < i - 1) short++
        else if (d > i + 1) off++
        else { sum += d; n++ }
      }
      last = $2; seen = 1
    }
    END { printf "%d %d %.4f\n", off + 0, short + 0, n ? sum / n : 0 }')
  read -r OFF_INTERVALS short steady <<<"$figures"
  holds 'count >= lo && count <= hi' count="${ONSETS[count]}" lo="$min_count" hi="$max_count" ||
    fail "expected $min_count to $max_count beats in $(basename "$file"), got ${ONSETS[count]}"
  holds 'steady > i - 0.05 && steady < i + 0.05 && short == 0 && off <= 2' i="$interval" steady="$steady" \
    short="$short" off="$OFF_INTERVALS" ||
    fail "the beats in $(basename "$file") are not every $interval ms (mean $steady ms, $OFF_INTERVALS longer, $short shorter)"
}

# Forgets a process the session started and has stopped, so that its id, once free for others,
# is never signalled at the end.
e2e_untrack() {
  local pid=$1 i kept=()
  for i in "${E2E_PIDS[@]}"; do
    [ "$i" = "$pid" ] || kept+=("$i")
  done
  E2E_PIDS=("${kept[@]}")
  if [ -f "$E2E_DIR/pids" ]; then
    grep -vx "$pid" "$E2E_DIR/pids" >"$E2E_DIR/pids.kept" || true
    mv "$E2E_DIR/pids.kept" "$E2E_DIR/pids"
  fi
}

# Keeps COUNT (default 4) processes busy at normal priority beside the programs, each `yes`
# into /dev/null, until stop_busy_load or the end of the session.
E2E_LOAD_PIDS=()
start_busy_load() {
  local count=${1:-4} i
  for ((i = 0; i < count; i++)); do
    yes >/dev/null &
    E2E_LOAD_PIDS+=("$!")
    e2e_track "$!"
  done
}

stop_busy_load() {
  local pid
  for pid in "${E2E_LOAD_PIDS[@]}"; do
    e2e_stop_pid "$pid"
    e2e_untrack "$pid"
  done
  E2E_LOAD_PIDS=()
}

# The intervals in ms between neighbouring clicks of a recording, one a line, in the
# recording's own sample clock. Extra arguments go to the analyser before the file.
onset_intervals() {
  local analyser=$1 file=$2
  shift 2
  "$analyser" --machine --list "$@" "$file" | awk -F'[= ]' '
    /^onset=/ { if (seen) printf "%.3f\n", $2 - last; last = $2; seen = 1 }'
}

# The colour of weston's desktop, where no window is.
WESTON_BACKGROUND='#3070B0'

# Starts weston on the virtual screen (its X11 back end, filling the screen, no panel, no
# animations) with XWayland beside it. Exports WAYLAND_DISPLAY, and XWAYLAND_DISPLAY for the
# programs as X11 clients of weston. Weston's pointer follows the X pointer's moves, not its
# place, and stops at the screen's edges: the X pointer is taken to the top-left corner, where
# both then agree.
start_weston() {
  cat >"$E2E_DIR/weston.ini" <<INI
[core]
xwayland=true
idle-time=0

[shell]
background-color=0xff${WESTON_BACKGROUND#\#}
panel-position=none
animation=none
startup-animation=none
close-animation=none
focus-animation=none
INI
  weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --fullscreen \
    --config="$E2E_DIR/weston.ini" --socket=weston-e2e --log="$E2E_DIR/weston.log" >/dev/null 2>&1 &
  e2e_track $!
  e2e_wait_until 20 test -S "$XDG_RUNTIME_DIR/weston-e2e" || fail "weston did not start (see $E2E_DIR/weston.log)"
  e2e_wait_until 20 grep -q "xserver listening on display" "$E2E_DIR/weston.log" ||
    fail "weston started no XWayland (see $E2E_DIR/weston.log)"
  export WAYLAND_DISPLAY=weston-e2e
  XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_DIR/weston.log")
  export XWAYLAND_DISPLAY
  xdotool mousemove 0 0
  e2e_log "weston on $DISPLAY: Wayland $WAYLAND_DISPLAY, XWayland $XWAYLAND_DISPLAY"
}

# Saves the screen under weston as FILE and prints "left top width height" of what is not
# desktop there: the windows with their frames and shadows. The pointer waits in the top-left
# corner meanwhile, and the corner is left out.
weston_window_box() {
  xdotool mousemove 0 0
  sleep 0.3
  screenshot "$1"
  convert "$1" -fill "$WESTON_BACKGROUND" -draw 'rectangle 0,0 31,31' -bordercolor "$WESTON_BACKGROUND" \
    -border 1 -trim -format '%X %Y %w %h' info: 2>/dev/null | awk '{ print $1 - 1, $2 - 1, $3, $4 }'
}
