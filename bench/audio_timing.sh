#!/usr/bin/env bash
# Runs bench/audio_timing against a private PulseAudio server with a null sink, unless
# PULSE_SERVER already names one. Usage: bench/audio_timing.sh <build dir> [clicks] [recording.wav]
set -euo pipefail
build=${1:-build}
clicks=${2:-40}
recording=${3:-}
if [ -z "${PULSE_SERVER:-}" ]; then
  scratch=$(mktemp -d)
  export XDG_RUNTIME_DIR=$scratch
  env -u DISPLAY pulseaudio --system=false --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
    -L "module-null-sink sink_name=bench rate=44100 channels=2 norewinds=1" \
    -L "module-native-protocol-unix socket=$scratch/pulse.sock auth-anonymous=1" >"$scratch/pulse.log" 2>&1 &
  server=$!
  trap 'kill "$server"; wait "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  export PULSE_SERVER=unix:$scratch/pulse.sock
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
"$build/bench/audio_timing" "$clicks" bench.monitor $recording
