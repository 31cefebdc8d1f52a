#!/usr/bin/env bash
# How long the single-instance guard takes: a second start of the plain Metronome beside a
# running one, from exec to its end (the running one answers and raises its window); and the
# lock of a stopped instance, which cannot answer, taken over by the next start (exec to the
# lock naming the new process). In a session of its own (see tests/e2e/session.sh). Prints
# figures, asserts nothing:
#   bench/instance_timing.sh build [RUNS]       (after building into build/)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/bin/Metronome
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/instance_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start_session 2>/dev/null
lock=$XDG_RUNTIME_DIR/Metronome.instance.lock

start_program "$program"
first=$PROGRAM_PID
wait_for_window "^Tiktavo Metronom$" >/dev/null || fail "the Metronome did not open"
sleep 1
ended=()
for _ in $(seq "$runs"); do
  t0=$(now_ms)
  "$program" >/dev/null 2>&1
  ended+=($(($(now_ms) - t0)))
done
echo "second start, exec to its end (ms): ${ended[*]}"

taken=()
for _ in $(seq "$runs"); do
  kill -STOP "$first"
  t0=$(now_ms)
  start_program "$program"
  next=$PROGRAM_PID
  until [ "$(head -n 1 "$lock" 2>/dev/null)" = "$next" ]; do sleep 0.005; done
  taken+=($(($(now_ms) - t0)))
  kill -CONT "$first"
  stop_program "$first"
  first=$next
  wait_for_window "^Tiktavo Metronom$" >/dev/null || fail "the Metronome that took over did not open"
done
echo "lock of a stopped instance taken over, exec to the lock naming the new one (ms): ${taken[*]}"
