#!/usr/bin/env bash
# Both windows under a real window manager: centred by their outer size, frame included; no
# minimise function asked for; drags from the buttons do not move the window; a second start brings the running window back before it ends; the
# toolkit's own command-line options change nothing; a lock file that cannot be used leaves
# the program running, with a word on stderr.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# Prints the outer rectangle of a framed window as "left top width height".
outer_rectangle() {
  local window=$1 extents x y w h
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r l r t b <<<"$extents"
  x=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/ { print $4 }')
  y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y:/ { print $4 }')
  w=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
  h=$(xwininfo -id "$window" | awk '/Height:/ { print $2 }')
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# The frame is put round the window once it is shown; it then has to stand still.
settled_rectangle() {
  local window=$1 previous= current
  for _ in $(seq 20); do
    sleep 0.25
    current=$(outer_rectangle "$window")
    [ "$current" = "$previous" ] && break
    previous=$current
  done
  echo "$current"
}

start_session
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

# Centred on the 1024 x 768 screen by the outer size: across the whole width, and in the
# upper 90 % of the height.
for program in Metronome Sonteva; do
  if [ "$program" = Metronome ]; then title="^Tiktavo Metronom$"; else title="Tiktavo Sonteva \(Preview Version\)"; fi
  start_program "$program_dir/$program"
  pid=$PROGRAM_PID
  window=$(wait_for_window "$title") || fail "$program: the window did not open"
  read -r left top width height < <(settled_rectangle "$window")
  e2e_log "$program: outer window $width x $height at $left,$top"
  [ "$height" -gt 520 ] || fail "$program: the window has no title bar ($width x $height)"
  expected_left=$((screen_w / 2 - width / 2))
  expected_top=$(((screen_h * 9 + 5) / 10 / 2 - height / 2))
  [ "$left,$top" = "$expected_left,$expected_top" ] ||
    fail "$program: the outer corner is at $left,$top, not at $expected_left,$expected_top"
  # The window asks for move and close and no minimise (the Motif functions 0x20 close, 0x04
  # move, 0x08 minimise); openbox offers minimising all the same.
  functions=$(xprop -id "$window" _MOTIF_WM_HINTS | awk -F'[=,]' '{ print $3 }')
  e2e_log "$program: Motif functions $functions"
  (((functions & 0x24) == 0x24)) || fail "$program: the window does not ask to be moved and closed"
  (((functions & 0x08) == 0)) || fail "$program: the window asks to be minimised"
  stop_program "$pid"
done

topmost() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{ print $NF }'; }
is_topmost() { [ "$(($(topmost)))" = "$1" ]; }
is_active() { [ "$(($(xprop -root _NET_ACTIVE_WINDOW | awk '{ print $NF }')))" = "$1" ]; }
is_shown() { xwininfo -id "$1" | grep -q IsViewable; }
is_hidden() { ! is_shown "$1"; }
second_start() {
  start_program "$program_dir/Metronome"
  local second=$PROGRAM_PID
  wait_for_exit "$second" 10 || fail "the second Metronome did not end"
  wait "$second" || fail "the second Metronome ended with an error"
}

# A second start brings the running window back: from being minimised, which the window
# manager offers although the window does not ask for it,
start_program "$program_dir/Metronome"
first=$PROGRAM_PID
window=$(wait_for_window "^Tiktavo Metronom$") || fail "the window did not open"
sleep 1
# Drags that start on START or TAP, with either button, leave the window where it is.
placed=$(settled_rectangle "$window")
drag_in_window "$window" 106 452 0 -40
click_in_window "$window" 106 452
xdotool mousemove --window "$window" 206 452 mousedown 3
for step in 1 2 3 4; do xdotool mousemove_relative -- 0 -10; sleep 0.05; done
xdotool mouseup 3
[ "$(settled_rectangle "$window")" = "$placed" ] || fail "a drag from START or TAP moved the window"
xdotool windowminimize "$window"
e2e_wait_until 5 is_hidden "$window" || fail "the window could not be minimised"
second_start
e2e_wait_until 5 is_shown "$window" || fail "the minimised window was not brought back"
e2e_wait_until 5 is_active "$window" || fail "the window brought back did not get the focus"
# and from under Sonteva, both taken out of the stay-on-top band by their boxes.
click_in_window "$window" 256 49
start_program "$program_dir/Sonteva"
sonteva=$PROGRAM_PID
cover=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "Sonteva did not open"
sleep 1
click_in_window "$cover" 374 81
sleep 0.5
is_topmost "$cover" || fail "Sonteva is not above the Metronome window"
screenshot "$E2E_ARTIFACTS/covered.png"
second_start
e2e_wait_until 5 is_topmost "$window" || fail "the running window was not raised"
e2e_wait_until 5 is_active "$window" || fail "the running window did not get the focus"
kill -0 "$first" || fail "the first Metronome ended"
screenshot "$E2E_ARTIFACTS/raised.png"
stop_program "$sonteva"
stop_program "$first"

# The toolkit's options: a style sheet that would paint everything magenta, and mirroring.
printf '* { background: #ff00ff; color: #ff00ff; }\n' >"$E2E_DIR/magenta.qss"
start_program "$program_dir/Metronome" -stylesheet "$E2E_DIR/magenta.qss" -reverse
options=$PROGRAM_PID
window=$(wait_for_window "^Tiktavo Metronom$") || fail "the window did not open with options"
sleep 1
screenshot "$E2E_ARTIFACTS/with-options.png" "$window"
magenta=$(convert "$E2E_ARTIFACTS/with-options.png" txt:- | grep -ci '#FF00FF' || true)
[ "$magenta" = 0 ] || fail "-stylesheet restyled the window ($magenta magenta pixels)"
reference=$(mktemp "$E2E_DIR/plain.XXXX.png")
stop_program "$options"
start_program "$program_dir/Metronome"
plain=$PROGRAM_PID
window=$(wait_for_window "^Tiktavo Metronom$") || fail "the window did not open"
sleep 1
screenshot "$reference" "$window"
stop_program "$plain"
difference=$(compare -metric AE "$reference" "$E2E_ARTIFACTS/with-options.png" null: 2>&1 || true)
[ "$difference" = 0 ] || fail "-stylesheet and -reverse changed $difference pixels of the window"

# A lock file that cannot be used: the program runs unguarded and says why.
mkdir -m 0700 "$E2E_DIR/broken-runtime"
mkdir "$E2E_DIR/broken-runtime/Metronome.instance.lock"
XDG_RUNTIME_DIR=$E2E_DIR/broken-runtime start_program "$program_dir/Metronome"
unguarded=$PROGRAM_PID
wait_for_window "^Tiktavo Metronom$" >/dev/null || fail "with an unusable lock file the program did not start"
[ "$(grep -c "single-instance guard" "$E2E_DIR/Metronome.log")" = 1 ] ||
  fail "not one line on stderr about the missing guard: $(cat "$E2E_DIR/Metronome.log")"
stop_program "$unguarded"
e2e_log "passed"
