#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, and starts Sonteva (or: ./run.sh Metronome).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

program="${1:-Sonteva}"
case "$program" in
  Sonteva|Metronome) ;;
  *) echo "usage: ./run.sh [Sonteva|Metronome]" >&2; exit 2 ;;
esac

ensure_packages "${BUILD_PACKAGES[@]}"
build_project

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: $program needs a graphical desktop (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi
exec "build/bin/$program"
