# shellcheck shell=bash
# What the benchmark scripts share: processor time from /proc, the load average, and dragging a
# window round.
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
