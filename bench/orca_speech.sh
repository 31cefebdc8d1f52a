#!/usr/bin/env bash
# What the screen reader Orca says while a person works both programs by keyboard alone (and
# with a click or two): Orca runs with its debug log on a virtual screen with an accessibility
# bus and a speech server, the keys are typed with xdotool, and the speech of every step is
# printed from the log (SPEECH OUTPUT lines), step by step. Installs Orca and its speech server
# when they are missing: the tests leave them out, since Orca brings GTK and GStreamer along.
# Usage: bench/orca_speech.sh [BUILD_DIR]   (default build)
# The logs stay in BUILD_DIR/bench-artifacts/orca_speech/; the script ends with a list of the
# steps whose speech holds what a person needs to hear, and fails if one does not.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-build}" && pwd)/bin
# shellcheck source=../scripts/setup.sh
source "$root/scripts/setup.sh"
ensure_packages orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
export E2E_ARTIFACTS=${E2E_ARTIFACTS:-$(dirname "$bin")/bench-artifacts/orca_speech}
export E2E_TIMEOUT=${E2E_TIMEOUT:-400}
# shellcheck source=../tests/e2e/session.sh
source "$root/tests/e2e/session.sh"

start_session
start_accessibility_bus
export HOME=$E2E_DIR/home
mkdir -p "$HOME"
orca_log=$E2E_ARTIFACTS/orca-debug.log
steps=$E2E_DIR/steps
: >"$steps"
orca --debug-file="$orca_log" >"$E2E_DIR/orca.log" 2>&1 &
orca_pid=$!
e2e_track "$orca_pid"
e2e_wait_until 60 grep -q "SPEECH OUTPUT" "$orca_log" || true
sleep 3

step() { echo "$(date +%H:%M:%S.%6N) $*" >>"$steps"; }
# Keys typed as a person types them, to whatever has the focus, so that Orca hears them too.
keys() {
  xdotool key --delay 400 "$@"
  sleep 2
}
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 1.5
}
hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
  sleep 1.5
}

# Sonteva. The focus starts on no visible control.
start_program "$bin/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the Sonteva window did not open"
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 3
step "Sonteva: Tab x11, to the preset list"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
step "Sonteva: Tab to cell Akzent 1, Schlag 1 (on)"
keys Tab
step "Sonteva: Tab to cell Akzent 1, Schlag 2 (off)"
keys Tab
step "Sonteva: Space on the cell (turns it on)"
keys space
step "Sonteva: Space on the cell again (turns it off)"
keys space
step "Sonteva: Tab x10, to START"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
step "Sonteva: Space on START"
keys space
step "Sonteva: 6 s running"
sleep 6
step "Sonteva: Space on STOP"
keys space
step "Sonteva: Tab to the weight"
keys Tab
step "Sonteva: Right on the weight"
keys Right
step "Sonteva: Tab x5, to Tempo +1"
keys Tab Tab Tab Tab Tab
step "Sonteva: Space on Tempo +1"
keys space
step "Sonteva: Return on Tempo +1"
keys Return
step "Sonteva: Tab x2, to the tempo fader"
keys Tab Tab
step "Sonteva: Left on the tempo fader"
keys Left
step "Sonteva: Up held 1.5 s"
hold Up 1.5
step "Sonteva: Page Down"
keys Next
step "Sonteva: Shift+Tab x7, to the weight"
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
step "Sonteva: Space while the weight has the focus"
keys space
step "Sonteva: running 3 s"
sleep 3
step "Sonteva: Space again (stop)"
keys space
step "Sonteva: Tab"
keys Tab
step "Sonteva: a click on Tempo +1"
click 496 218
step "Sonteva: Tab after the click"
keys Tab
step "Sonteva: a click on START"
click 668 463
step "Sonteva: running 3 s after the click"
sleep 3
step "Sonteva: Space (stop) after the click"
keys space
step "Sonteva: Tab x11, from START round to the preset list"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
step "Sonteva: Down in the preset list"
keys Down
step "Sonteva: the wheel over the tempo number, one notch up"
xdotool mousemove --window "$window" 429 218 click 4
sleep 1.5
stop_program
sleep 2

# The plain Metronome.
start_program "$bin/Metronome"
window=$(wait_for_window "Tiktavo Metronom") || fail "the Metronome window did not open"
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 6
step "Metronome: Tab x4, to START"
keys Tab Tab Tab Tab
step "Metronome: Space on START"
keys space
step "Metronome: 6 s running"
sleep 6
step "Metronome: Space on STOP"
keys space
step "Metronome: Shift+Tab to the weight"
keys shift+Tab
step "Metronome: Up on the weight"
keys Up
step "Metronome: Space while the weight has the focus"
keys space
step "Metronome: running 3 s"
sleep 3
step "Metronome: Space again (stop)"
keys space
step "Metronome: Tab"
keys Tab
step "Metronome: a click on TAP"
click 206 452
step "Metronome: Tab after the click"
keys Tab
step "Metronome: a click on START"
click 106 452
step "Metronome: running 3 s after the click"
sleep 3
step "Metronome: a click on STOP"
click 106 452
step "Metronome: Page Up"
keys Prior
stop_program
sleep 1
step "end"
e2e_stop_pid "$orca_pid"
cp "$steps" "$E2E_ARTIFACTS/steps.txt"
/usr/bin/python3 "$root/bench/orca_speech.py" "$orca_log" "$steps" | tee "$E2E_ARTIFACTS/speech.txt"
