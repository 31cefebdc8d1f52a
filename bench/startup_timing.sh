#!/usr/bin/env bash
# How long the programs take to start, from exec to their window mapped, beside a bare Qt window
# of the same size, in a session of their own (Xvfb, openbox, a PulseAudio null sink; see
# tests/e2e/session.sh). Also how long opening the sound output takes, and the plain Metronome
# started without a sound server, where that opening fails at once; when BUILD is the
# repository's build/, ./run.sh as well. Prints figures, asserts nothing. Run it by hand on an
# otherwise quiet machine:
#   bench/startup_timing.sh build [RUNS]       (after building everything into build/)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
timing=$build/bench/startup_timing
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/startup_timing}
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start_session 2>/dev/null
echo "exec to window mapped:"
"$timing" "$runs" "$build/bench/bare_window"
"$timing" "$runs" "$build/bin/Sonteva"
"$timing" "$runs" "$build/bin/Metronome"
if [ "$build" = "$(cd "$here/.." && pwd)/build" ]; then
  "$timing" 5 "$here/../run.sh" | sed 's/$/  (checks the build first)/'
fi
PULSE_SERVER=unix:$E2E_DIR/none "$timing" "$runs" "$build/bin/Metronome" | sed 's/$/  (no sound server)/'
"$build/bench/device_open_timing" "$runs" 2>/dev/null
PULSE_SERVER=unix:$E2E_DIR/none "$build/bench/device_open_timing" "$runs" 2>/dev/null | sed 's/$/  (no sound server)/'
