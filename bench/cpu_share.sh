#!/usr/bin/env bash
# What the programs cost the processor, at rest and running at 120 BPM, beside a bare Qt window
# that swings a line about 60 times a second (bare_window --swing, the yardstick), in a session
# of their own (Xvfb, openbox, a PulseAudio null sink; see tests/e2e/session.sh). The shares are
# read from /proc/PID/task/*/schedstat, in nanoseconds, for the program's window thread, its
# other threads (the sound server's thread among them) and the X server. Rows take turns, ROUNDS
# times, so that the machine's drift touches them alike. Prints figures, asserts nothing; run
# it by hand on an otherwise quiet machine:
#   bench/cpu_share.sh build [ROUNDS] [SECONDS]   (after building everything into build/)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
seconds=${3:-15}
here=$(cd "$(dirname "$0")" && pwd)
export E2E_TIMEOUT=${E2E_TIMEOUT:-$((rounds * seconds * 6 + 300))}
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/cpu_share}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"
# shellcheck source=measuring.sh
source "$here/measuring.sh"

# Prints NAME and the shares of one core over SECONDS: window thread, other threads, X server.
measure() {
  local name=$1 pid=$2 main0 others0 x0 main1 others1 x1 wall0 wall1
  read -r main0 others0 <<<"$(thread_ns "$pid")"
  read -r x0 _ <<<"$(thread_ns "$xvfb_pid")"
  wall0=$(date +%s%N)
  sleep "$seconds"
  read -r main1 others1 <<<"$(thread_ns "$pid")"
  read -r x1 _ <<<"$(thread_ns "$xvfb_pid")"
  wall1=$(date +%s%N)
  awk -v n="$name" -v m=$((main1 - main0)) -v o=$((others1 - others0)) -v x=$((x1 - x0)) \
    -v w=$((wall1 - wall0)) 'BEGIN {
      printf "%-22s %8.2f %8.2f %8.2f %8.2f %8.2f\n", n, 100 * m / w, 100 * o / w, 100 * (m + o) / w,
        100 * x / w, 100 * (m + o + x) / w }'
}

# Starts PROGRAM (a path and its arguments), waits for its window TITLE, and measures it:
# with KEY given, at rest first, then after KEY started it.
row() {
  local name=$1 title=$2 key=$3 window
  shift 3
  start_program "$@"
  window=$(wait_for_window "$title") || fail "the window of $name did not open"
  sleep 2
  if [ -n "$key" ]; then
    measure "$name at rest" "$PROGRAM_PID"
    xdotool key --window "$window" "$key"
    sleep 1
    measure "$name running" "$PROGRAM_PID"
  else
    measure "$name" "$PROGRAM_PID"
  fi
  stop_program
  e2e_untrack "$PROGRAM_PID"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start_session 2>/dev/null
xvfb_pid=$(head -n 1 "$E2E_DIR/pids")
echo "Shares of one core in %, over $seconds s a row, $rounds rounds; Sonteva and Metronome at 120 BPM."
printf "%-22s %8s %8s %8s %8s %8s\n" row window others program Xvfb together
for ((round = 1; round <= rounds; round++)); do
  row "Sonteva" "Tiktavo Sonteva" space "$build/bin/Sonteva"
  row "Metronome" "Tiktavo Metronom" space "$build/bin/Metronome"
  row "bare window swinging" "bare window" "" "$build/bench/bare_window" --swing
done
load
