#!/usr/bin/env bash
# Both programs on XWayland under the compositors of GNOME (mutter) and KDE (KWin), each run
# headless with a virtual screen, and started as a Wayland session starts them. The pointer is
# driven through each compositor's own input (mutter's RemoteDesktop interface, KWin's fake
# input), as a mouse drives it, so that the compositor can take a drag over as it does on a
# desktop. For each: the window opens centred by its real frame (horizontally, and vertically in
# the upper 90 % of the screen), and drags on the picture with the left, the right and the
# middle button move it by the pointer's whole travel.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$here/session.sh"

SCREEN_WIDTH=1280
SCREEN_HEIGHT=1024

# Starts COMPOSITOR (mutter or kwin) headless, with XWayland, on a session bus of its own;
# leaves the X display of its XWayland in XWAYLAND_DISPLAY (with XAUTHORITY exported) and its
# Wayland socket in COMPOSITOR_SOCKET, and what it started in COMPOSITOR_PIDS. Its session command writes the
# environment it was given, which names both.
start_compositor() {
  local name=$1 env_file=$E2E_DIR/$1.env session=$E2E_DIR/$1-session.sh
  printf '#!/bin/sh\nenv >"%s.part" && mv "%s.part" "%s" && exec sleep 600\n' \
    "$env_file" "$env_file" "$env_file" >"$session"
  chmod +x "$session"
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_DIR/$name-bus" \
    >"$E2E_DIR/$name-dbus.log" 2>&1 &
  COMPOSITOR_PIDS=($!)
  e2e_track $!
  e2e_wait_until 10 grep -q . "$E2E_DIR/$name-bus" || fail "the session bus for $name did not start"
  COMPOSITOR_BUS=$(head -n 1 "$E2E_DIR/$name-bus")
  if [ "$name" = mutter ]; then
    env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="$COMPOSITOR_BUS" \
      mutter --wayland --headless --virtual-monitor "${SCREEN_WIDTH}x$SCREEN_HEIGHT" \
      --wayland-display=mutter-e2e -- "$session" >"$E2E_DIR/mutter.log" 2>&1 &
  else
    # A copy of the program, without the file capabilities that a container may refuse to
    # grant; it needs none of them here. Its fake input is open to every client of this session.
    cp "$(command -v kwin_wayland)" "$E2E_DIR/kwin_wayland"
    env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="$COMPOSITOR_BUS" \
      KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
      "$E2E_DIR/kwin_wayland" --virtual --xwayland --width "$SCREEN_WIDTH" --height "$SCREEN_HEIGHT" \
      --socket kwin-e2e --no-lockscreen --no-global-shortcuts "$session" \
      >"$E2E_DIR/kwin.log" 2>&1 &
  fi
  COMPOSITOR_PIDS+=($!)
  e2e_track $!
  e2e_wait_until 40 test -s "$env_file" || fail "$name did not start its session (see $E2E_DIR/$name.log)"
  XWAYLAND_DISPLAY=$(sed -n 's/^DISPLAY=//p' "$env_file")
  COMPOSITOR_SOCKET=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$env_file")
  # XWayland lets in the clients that show its key.
  XAUTHORITY=$(sed -n 's/^XAUTHORITY=//p' "$env_file")
  export XAUTHORITY
  [ -n "$XWAYLAND_DISPLAY" ] || fail "$name started no XWayland (see $E2E_DIR/$name.log)"
  e2e_log "$name: Wayland $COMPOSITOR_SOCKET, XWayland $XWAYLAND_DISPLAY"
}

# Starts the pointer driver for COMPOSITOR as a coprocess.
start_pointer() {
  coproc POINTER { DBUS_SESSION_BUS_ADDRESS=$COMPOSITOR_BUS WAYLAND_DISPLAY=$COMPOSITOR_SOCKET \
    /usr/bin/python3 "$here/desktop_pointer.py" "$1" 2>"$E2E_DIR/pointer.log"; }
  e2e_track "$POINTER_PID"
}

# Sends one command to the pointer driver and waits until the compositor has taken it.
pointer() {
  local reply
  echo "$*" >&"${POINTER[1]}"
  read -r -t 10 reply <&"${POINTER[0]}" || true
  [ "$reply" = ok ] || fail "the pointer driver did not take \"$*\" (see $E2E_DIR/pointer.log)"
}

stop_pointer() {
  local pid=$POINTER_PID
  eval "exec ${POINTER[1]}>&-"
  e2e_stop_pid "$pid"
  e2e_untrack "$pid"
}

# Where XWayland sees the pointer: "x y".
pointer_place() {
  on_xwayland xdotool getmouselocation --shell | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x, y }'
}

# Runs the commands of XWayland's display.
on_xwayland() { DISPLAY=$XWAYLAND_DISPLAY "$@"; }

# The window's inside on the screen: "left top width height".
inside() {
  on_xwayland xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# The frame's widths round the window's inside: "left right top bottom" (0 0 0 0 unframed).
frame_extents() {
  local extents
  extents=$(on_xwayland xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ,)
  echo "${extents:-0 0 0 0}"
}

# The window's inside on the screen once it holds still: "left top width height", the same in
# two readings half a second apart (at most 5 s of waiting).
settled_inside() {
  local last now tries=10
  last=$(inside "$1")
  while [ "$tries" -gt 0 ]; do
    sleep 0.5
    now=$(inside "$1")
    [ "$now" = "$last" ] && break
    last=$now
    tries=$((tries - 1))
  done
  echo "$last"
}

# Fails unless the window is framed and its frame centred horizontally, and vertically in the
# upper 90 % of the screen, as on any window manager: left = W / 2 - w / 2 and
# top = round(0.9 H) / 2 - h / 2, of the frame, each division dropping its remainder.
expect_centred() {
  local window=$1 what=$2 left top width height fl fr ft fb outer_w outer_h want_left want_top
  read -r left top width height < <(settled_inside "$window")
  read -r fl fr ft fb < <(frame_extents "$window")
  outer_w=$((width + fl + fr))
  outer_h=$((height + ft + fb))
  want_left=$((SCREEN_WIDTH / 2 - outer_w / 2))
  want_top=$(((SCREEN_HEIGHT * 9 + 5) / 10 / 2 - outer_h / 2))
  e2e_log "$what: frame ${outer_w}x$outer_h at $((left - fl)),$((top - ft)); centred at $want_left,$want_top"
  [ "$ft" -gt 0 ] || fail "$what: the compositor put no frame round the window"
  [ "$((left - fl)),$((top - ft))" = "$want_left,$want_top" ] ||
    fail "$what opened with its frame at $((left - fl)),$((top - ft)), not centred at $want_left,$want_top"
}

# True when XWayland sees the pointer at X,Y.
pointer_at() { [ "$(pointer_place)" = "$1 $2" ]; }

# Drags with BUTTON from X,Y inside WINDOW by DX,DY in STEPS moves, then releases and moves
# the pointer on by as much again; fails unless the window moved by DX,DY.
expect_drag() {
  local window=$1 what=$2 button=$3 x=$4 y=$5 dx=$6 dy=$7 steps=$8 left top new_left new_top step rest
  read -r left top rest < <(inside "$window")
  pointer to $((left + x)) $((top + y))
  e2e_wait_until 5 pointer_at $((left + x)) $((top + y)) ||
    fail "$what: the pointer went to $(pointer_place), not to $((left + x)) $((top + y))"
  pointer down "$button"
  sleep 0.1
  for step in $(seq 1 "$steps"); do
    pointer to $((left + x + dx * step / steps)) $((top + y + dy * step / steps))
    sleep 0.03
  done
  pointer up "$button"
  sleep 0.3
  pointer to $((left + x + 2 * dx)) $((top + y + 2 * dy))
  read -r new_left new_top rest < <(settled_inside "$window")
  e2e_log "$what: a drag with button $button by $dx,$dy in $steps moves moved the window by $((new_left - left)),$((new_top - top))"
  [ "$((new_left - left)),$((new_top - top))" = "$dx,$dy" ] ||
    fail "$what: a drag with button $button by $dx,$dy in $steps moves moved the window by $((new_left - left)),$((new_top - top))"
}

# Runs both programs under COMPOSITOR: centred, and dragged with each button.
check_under() {
  local compositor=$1 program title window pid
  start_compositor "$compositor"
  start_pointer "$compositor"
  for program in Metronome Sonteva; do
    if [ "$program" = Metronome ]; then title="^Tiktavo Metronom$"; else title="Tiktavo Sonteva \(Preview Version\)"; fi
    DISPLAY=$XWAYLAND_DISPLAY WAYLAND_DISPLAY=$COMPOSITOR_SOCKET XDG_SESSION_TYPE=wayland \
      start_program "$program_dir/$program"
    pid=$PROGRAM_PID
    window=$(DISPLAY=$XWAYLAND_DISPLAY wait_for_window "$title") ||
      fail "$program: the window did not open on XWayland under $compositor"
    expect_centred "$window" "$program under $compositor"
    expect_drag "$window" "$program under $compositor" 1 40 300 200 100 20
    expect_drag "$window" "$program under $compositor" 1 40 300 -80 -40 5
    expect_drag "$window" "$program under $compositor" 3 40 300 -60 -30 10
    expect_drag "$window" "$program under $compositor" 2 40 300 30 -20 10
    stop_program "$pid"
  done
  stop_pointer
  for pid in "${COMPOSITOR_PIDS[@]}"; do
    e2e_stop_pid "$pid"
    e2e_untrack "$pid"
  done
}

start_session
# The programs choose their window system as in a Wayland session.
unset QT_QPA_PLATFORM
check_under mutter
check_under kwin
e2e_log "passed"
