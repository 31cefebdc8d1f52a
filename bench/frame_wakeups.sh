#!/usr/bin/env bash
# How often the Metronome's threads wake, on Wayland under weston (see tests/e2e/session.sh),
# where the compositor paces the frames: running at 120 BPM, seen, and at rest. Per second over
# SECONDS: the voluntary context switches of the window thread and of all threads together
# (/proc/PID/task/*/status), and the poll calls of the whole process (perf stat on the
# syscalls:sys_enter_*poll* tracepoints, where perf may read them). Prints figures, asserts
# nothing; about 30 s:
#   bench/frame_wakeups.sh [PROGRAM_DIR] [SECONDS]   (PROGRAM_DIR default build/bin)
set -euo pipefail
programs=$(cd "${1:-build/bin}" && pwd)
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$PWD/bench-artifacts/frame_wakeups}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"

# Voluntary context switches of PID: the window thread's, then all threads' together.
switches() {
  local task main=0 all=0 count
  for task in "/proc/$1/task"/*; do
    count=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null) || continue
    [ -n "$count" ] || continue
    all=$((all + count))
    [ "${task##*/}" = "$1" ] && main=$count
  done
  echo "$main $all"
}

# Prints NAME and the wake-ups per second of PID over SECONDS.
measure() {
  local name=$1 pid=$2 main0 all0 main1 all1 polls=n/a
  read -r main0 all0 <<<"$(switches "$pid")"
  if perf stat -x, -e 'syscalls:sys_enter_*poll*' -p "$pid" -o "$E2E_DIR/perf.txt" -- sleep "$seconds" 2>/dev/null; then
    polls=$(awk -F, '/syscalls/ && $1 ~ /^[0-9]+$/ { n += $1 } END { printf "%.1f", n / '"$seconds"' }' "$E2E_DIR/perf.txt")
  else
    sleep "$seconds"
  fi
  read -r main1 all1 <<<"$(switches "$pid")"
  printf '%-24s window thread %7.1f/s   all threads %7.1f/s   poll calls %s/s\n' "$name" \
    "$(awk -v a="$main0" -v b="$main1" -v s="$seconds" 'BEGIN { print (b - a) / s }')" \
    "$(awk -v a="$all0" -v b="$all1" -v s="$seconds" 'BEGIN { print (b - a) / s }')" "$polls"
}

start_session
start_weston
QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1 start_program "$programs/Metronome"
metronome=$PROGRAM_PID
for _ in $(seq 40); do
  read -r -a BOX < <(weston_window_box "$E2E_DIR/box.png")
  [ "${BOX[2]}x${BOX[3]}" = 308x508 ] && break
  sleep 0.5
done
[ "${BOX[2]}x${BOX[3]}" = 308x508 ] || fail "no Metronome window under weston"
# A click on the picture gives the window the keyboard; Space starts and stops it.
xdotool mousemove $((BOX[0] + 40)) $((BOX[1] + 300)) click 1
sleep 1
echo "Metronome on Wayland under weston, $seconds s a row, load $(cut -d' ' -f1-3 /proc/loadavg)"
xdotool key space
sleep 2
measure "running, seen" "$metronome"
xdotool key space
sleep 2
measure "at rest" "$metronome"
stop_program "$metronome"
