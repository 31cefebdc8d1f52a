#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, and starts Sonteva (or: ./run.sh Metronome).
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "usage: ./run.sh [Sonteva|Metronome] [arguments for the program]"
  echo "Installs what is missing, builds the program into build/ and starts it (default: Sonteva)."
  echo "The name may be written in any letter case."
}

case "${1:-Sonteva}" in
  -h | --help)
    usage
    exit 0
    ;;
esac
case "$(echo "${1:-Sonteva}" | tr '[:upper:]' '[:lower:]')" in
  sonteva) program=Sonteva ;;
  metronome) program=Metronome ;;
  *)
    usage >&2
    exit 2
    ;;
esac
[ $# -eq 0 ] || shift

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: $program needs a graphical desktop (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi

source scripts/setup.sh
ensure_packages "${BUILD_PACKAGES[@]}"
build_target "$program"
exec "build/bin/$program" "$@"
