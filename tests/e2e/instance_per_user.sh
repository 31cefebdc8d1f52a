#!/usr/bin/env bash
# The single-instance guard of two users without a runtime folder. Each user's Metronome runs
# beside the other's and holds its lock in a folder of that user's own cache folder, closed
# to others, and nothing in /tmp; a user's second start ends and leaves the first running. The
# lock of an instance killed outright, and the lock of one that is stopped and cannot answer,
# are taken over by the next start.
# Makes two users for the time of the test, so it runs as the superuser only (as CI runs it);
# skipped otherwise.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

if [ "$(id -u)" != 0 ]; then
  e2e_log "skipped: only the superuser can make the test's users"
  exit 77
fi

start_session
# The users reach the programs, the screen and the sound server through the scratch folder,
# which they may pass but not list.
chmod 0711 "$E2E_DIR"
cp -r "$program_dir" "$E2E_DIR/programs"
chmod -R a+rX "$E2E_DIR/programs"
mkdir -m 0755 "$E2E_DIR/home"
declare -A HOME_OF=()
for suffix in a b; do
  name=e2e$$$suffix
  useradd --home-dir "$E2E_DIR/home/$name" --create-home --shell /usr/sbin/nologin --user-group "$name" ||
    fail "cannot make the user $name"
  e2e_at_exit "userdel --remove $name 2>/dev/null"
  HOME_OF[$name]=$E2E_DIR/home/$name
done
alice=e2e$$a
bob=e2e$$b

# Starts the Metronome as USER, with a plain login's environment and no runtime folder; its
# PID is left in PROGRAM_PID.
start_as() {
  local user=$1
  start_program setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="${HOME_OF[$user]}" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
    PULSE_SERVER="$PULSE_SERVER" QT_QPA_PLATFORM=xcb "$E2E_DIR/programs/Metronome"
}

# Waits for the window of the process PID; prints its id.
window_of() {
  local id
  id=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$1" --name "^Tiktavo Metronom$" 2>/dev/null | head -n 1) || true
  [ -n "$id" ] || fail "process $1 showed no window"
  echo "$id"
}

# The number in the first line of the lock file: the process that holds it.
holder() { head -n 1 "${HOME_OF[$1]}/.cache/Metronome/Metronome.instance.lock"; }

start_as "$alice"
alice_first=$PROGRAM_PID
window_of "$alice_first" >/dev/null
start_as "$bob"
bob_first=$PROGRAM_PID
window_of "$bob_first" >/dev/null
kill -0 "$alice_first" || fail "the first user's Metronome ended when the second one's started"
screenshot "$E2E_ARTIFACTS/two-users.png"

for user in "$alice" "$bob"; do
  folder=${HOME_OF[$user]}/.cache/Metronome
  [ "$(stat -c '%U %a' "$folder")" = "$user 700" ] ||
    fail "the lock's folder $folder is not $user's alone: $(stat -c '%U %a' "$folder")"
  if [ ! -f "$folder/Metronome.instance.lock" ] || [ ! -S "$folder/Metronome.instance" ]; then
    fail "no lock file and socket in $folder: $(ls -la "$folder")"
  fi
  # Qt itself makes a folder in /tmp for a user without a runtime folder; the guard keeps
  # nothing there, nor in /tmp itself.
  in_tmp=$(find /tmp -maxdepth 2 -name 'Metronome.instance*' -user "$user" 2>/dev/null)
  [ -z "$in_tmp" ] || fail "$user's guard left $in_tmp in /tmp"
done
[ "$(holder "$alice")" = "$alice_first" ] || fail "the first user's lock names $(holder "$alice"), not $alice_first"

# A second start of the same user ends and leaves the first running.
start_as "$alice"
second=$PROGRAM_PID
wait_for_exit "$second" 10 || fail "the second start of the same user did not end"
wait "$second" || fail "the second start ended with an error"
kill -0 "$alice_first" || fail "the running Metronome ended"

# Killed outright, the first leaves its lock behind; the next start takes it over.
kill -KILL "$alice_first"
wait_for_exit "$alice_first" 5 || fail "the killed Metronome still runs"
[ "$(holder "$alice")" = "$alice_first" ] || fail "the killed Metronome left no lock behind"
start_as "$alice"
alice_next=$PROGRAM_PID
window_of "$alice_next" >/dev/null
[ "$(holder "$alice")" = "$alice_next" ] || fail "the lock names $(holder "$alice") after the killed one, not $alice_next"

# A stopped Metronome cannot answer: the next start takes its lock over and runs.
kill -STOP "$bob_first"
start_as "$bob"
bob_next=$PROGRAM_PID
window_of "$bob_next" >/dev/null
[ "$(holder "$bob")" = "$bob_next" ] || fail "the lock of the stopped Metronome names $(holder "$bob"), not $bob_next"
kill -CONT "$bob_first"
e2e_log "passed"
