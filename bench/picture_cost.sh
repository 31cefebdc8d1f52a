#!/usr/bin/env bash
# What a frame of the swinging pendulum and a new beat number cost to draw, at the densities 1,
# 1.5 and 2, in a session of its own (Xvfb, as the programs run in the end-to-end tests; see
# tests/e2e/session.sh), so that painting includes handing the picture to the X server. Prints
# figures, asserts nothing. Run it by hand on an otherwise quiet machine:
#   bench/picture_cost.sh build [FRAMES]       (after building everything into build/)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
frames=${2:-3000}
here=$(cd "$(dirname "$0")" && pwd)
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$build/bench-artifacts/picture_cost}
export E2E_SCREEN=2000x1300x24
# shellcheck source=../tests/e2e/session.sh
source "$here/../tests/e2e/session.sh"

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start_session 2>/dev/null
for scale in 1 1.5 2; do
  QT_SCALE_FACTOR=$scale "$build/bench/picture_cost" "$frames" 2>/dev/null
done
