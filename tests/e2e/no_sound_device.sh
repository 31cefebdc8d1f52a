#!/usr/bin/env bash
# Sonteva without any sound device: the message box opens above the stay-on-top window, with
# the focus, and OK ends the program.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

start_session
# No sound server answers, and no sound card or ALSA configuration leads anywhere else.
export PULSE_SERVER=unix:$E2E_DIR/nobody-listens
export ALSA_CONFIG_PATH=$E2E_DIR/no-alsa.conf
: >"$ALSA_CONFIG_PATH"
start_program "$program_dir/Sonteva"
pid=$PROGRAM_PID
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
box=$(wait_for_window "^Sonteva$") || fail "no message box"
sleep 1
screenshot "$E2E_ARTIFACTS/no-sound-device.png"
xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$window")" ||
  fail "the box does not belong to the window"
topmost=$(xprop -root _NET_CLIENT_LIST_STACKING | awk '{ print $NF }')
[ "$((topmost))" = "$box" ] || fail "the box is not the topmost window ($(xprop -root _NET_CLIENT_LIST_STACKING))"
active=$(xprop -root _NET_ACTIVE_WINDOW | awk '{ print $NF }')
[ "$((active))" = "$box" ] || fail "the box does not have the focus"
# OK, by the keyboard focus the box has.
xdotool key Return
wait_for_exit "$pid" 5 || fail "Sonteva did not end after OK"
e2e_log "passed"
