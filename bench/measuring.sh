# shellcheck shell=bash
# What the benchmark scripts share: processor time from /proc, the load average, dragging a
# window round, and running the rows.
# Sourced after tests/e2e/session.sh.

# utime + stime in clock ticks from a /proc stat file (the fields after the command name).
ticks() {
  local stat fields
  read -r stat <"$1"
  read -ra fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# Nanoseconds of processor time of PID's threads from schedstat: the first one's, then all
# others' together. Finer than the clock ticks of ticks(), for shares of a few per cent.
thread_ns() {
  local task main=0 others=0 run
  for task in "/proc/$1/task"/*; do
    read -r run _ <"$task/schedstat" || continue
    if [ "${task##*/}" = "$1" ]; then main=$run; else others=$((others + run)); fi
  done
  echo "$main $others"
}

load() { echo "  load average     $(cut -d' ' -f1-3 /proc/loadavg)"; }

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

# Runs the measuring COMMAND of one row (with its arguments), which prints its figures and a line
# "summary: name=value ...": prints the figures and leaves that line in ROW_SUMMARY ("summary:"
# when it gave none). With --drag WINDOW GRAB_X GRAB_Y LOOPS before COMMAND, the window is
# dragged meanwhile: 2.5 s after COMMAND starts the pointer takes it by GRAB_X,GRAB_Y (window
# coordinates) and drags it round the square of drag_around LOOPS times; how long the drag took
# and where the window went are printed after the figures.
measure_row() {
  local window="" grab_x grab_y loops output measuring before dragged X Y
  if [ "$1" = --drag ]; then
    window=$2 grab_x=$3 grab_y=$4 loops=$5
    shift 5
  fi
  if [ -z "$window" ]; then
    output=$("$@" 2>&1) || true
  else
    before=$(window_position "$window")
    "$@" >"$E2E_DIR/row.txt" 2>&1 &
    measuring=$!
    sleep 2.5
    xdotool mousemove --window "$window" "$grab_x" "$grab_y"
    sleep 0.1
    eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
    dragged=$(date +%s%N)
    drag_around "$X" "$Y" "$loops"
    dragged=$((($(date +%s%N) - dragged) / 1000000))
    wait "$measuring" || true
    output=$(<"$E2E_DIR/row.txt")
  fi
  grep -v '^summary:' <<<"$output" || true
  if [ -n "$window" ]; then
    echo "  window           dragged for $dragged ms, from $before to $(window_position "$window") (the drag ends 100 pixels right)"
  fi
  # shellcheck disable=SC2034 # read by the script that runs the row
  ROW_SUMMARY=$(grep '^summary:' <<<"$output" || echo "summary:")
}

# Sets the tempo of WINDOW to TEMPO (from 30) with the keys: down to the lowest tempo, up to 30,
# then in tens and in ones.
set_tempo() {
  local window=$1 tempo=$2 keys=() i
  for ((i = 0; i < 26; i++)); do keys+=(Page_Down); done
  for ((i = 0; i < 8; i++)); do keys+=(Up); done
  for ((i = 30; i + 10 <= tempo; i += 10)); do keys+=(Page_Up); done
  for (( ; i < tempo; i++)); do keys+=(Up); done
  xdotool key --window "$window" --delay 15 "${keys[@]}"
  sleep 0.5
}
