#!/usr/bin/env bash
# Runs bench/first_beat_timing against a private PulseAudio server with a null sink, once as it
# is, once with the server suspending idle sinks after a second, as desktops do, and once
# through a sink with a large latency.
# Usage: bench/first_beat_timing.sh <build dir> [trials]
set -euo pipefail
build=${1:-build}
trials=${2:-5}
scratch=$(mktemp -d)
export XDG_RUNTIME_DIR=$scratch
env -u DISPLAY pulseaudio --system=false --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
  -L "module-null-sink sink_name=bench rate=44100 channels=2 norewinds=1" \
  -L "module-native-protocol-unix socket=$scratch/pulse.sock auth-anonymous=1" >"$scratch/pulse.log" 2>&1 &
server=$!
trap 'kill "$server"; wait "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
export PULSE_SERVER=unix:$scratch/pulse.sock
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
echo "== the sink stays awake"
"$build/bench/first_beat_timing" "$trials" bench.monitor
echo "== idle sinks suspended after a second"
pactl load-module module-suspend-on-idle timeout=1 >/dev/null
"$build/bench/first_beat_timing" "$trials" bench.monitor
echo "== behind a tunnel that holds 150 ms, a latency longer than the interval at tempo 275"
pactl unload-module module-suspend-on-idle
pactl load-module module-tunnel-sink server="$PULSE_SERVER" sink=bench sink_name=far latency_msec=150 >/dev/null
PULSE_SINK=far "$build/bench/first_beat_timing" "$trials" bench.monitor
