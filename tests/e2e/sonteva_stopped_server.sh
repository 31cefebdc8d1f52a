#!/usr/bin/env bash
# Sonteva started while the sound server is stopped (SIGSTOP), as a frozen server is: the window
# opens and is drawn at once, the program takes no other path to the server and no thread of it
# spins; once the server runs on, START beats exactly, and after the server is restarted the
# sound comes back. No thread takes more than 5 % of a core in any two seconds while the program
# waits at rest for a server (the runs between draw the pendulum, which is no spin).
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# Prints the id of the first visible window whose title matches NAME once it is mapped,
# looking every 50 ms for up to SECONDS.
wait_mapped() {
  local name=$1 seconds=$2 id deadline
  deadline=$(($(now_ms) + seconds * 1000))
  while [ "$(now_ms)" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Every two seconds until it is stopped, while the file WATCHING exists, writes to FILE each
# thread of PID that took more than 5 % of a core in those two seconds: "thread name ticks".
watch_threads() {
  local pid=$1 file=$2 watching=$3 hz limit task tid ticks stat fields
  hz=$(getconf CLK_TCK)
  limit=$((hz * 2 * 5 / 100))
  declare -A before=()
  while [ -d "/proc/$pid" ]; do
    if [ ! -e "$watching" ]; then
      before=()
      sleep 0.2
      continue
    fi
    for task in /proc/"$pid"/task/*; do
      tid=${task##*/}
      read -r stat <"$task/stat" 2>/dev/null || continue
      read -ra fields <<<"${stat##*) }"
      ticks=$((fields[11] + fields[12]))
      if [ -n "${before[$tid]:-}" ] && [ $((ticks - before[$tid])) -gt "$limit" ]; then
        echo "$tid $(cat "$task/comm" 2>/dev/null) $((ticks - before[$tid]))" >>"$file"
      fi
      before[$tid]=$ticks
    done
    sleep 2
  done
}

start_session
kill -STOP "$E2E_PULSE_PID"
e2e_at_exit "kill -CONT $E2E_PULSE_PID 2>/dev/null || true"
started=$(now_ms)
start_program "$program_dir/Sonteva"
pid=$PROGRAM_PID
window=$(wait_mapped "Tiktavo Sonteva \(Preview Version\)" 20) || fail "the window did not open"
mapped=$(($(now_ms) - started))
e2e_log "window mapped after $mapped ms with the sound server stopped"
holds 'mapped <= 1000' mapped="$mapped" || fail "the window took $mapped ms to open"

# The window thread draws the window while the server is still stopped.
sleep 1
screenshot "$E2E_ARTIFACTS/server-stopped.png" "$window"
brightness=$(convert "$E2E_ARTIFACTS/server-stopped.png" -colorspace Gray -format '%[fx:mean]' info:)
holds 'brightness > 0.05' brightness="$brightness" ||
  fail "the window is not drawn while the sound server is stopped (mean brightness $brightness)"

watching=$E2E_DIR/watching
touch "$watching"
watch_threads "$pid" "$E2E_DIR/busy-threads" "$watching" &
e2e_track $!

sleep_until=$((started + 5000))
sleep "$(awk -v ms=$((sleep_until - $(now_ms))) 'BEGIN { print (ms > 0 ? ms / 1000 : 0) }')"
kill -CONT "$E2E_PULSE_PID"
e2e_log "sound server resumed after $(($(now_ms) - started)) ms"
sleep 2

rm "$watching"
click_in_window "$window" 668 463
sleep 1
start_recording "$E2E_ARTIFACTS/after-resume.wav"
sleep 5
stop_recording
click_in_window "$window" 668 463
touch "$watching"
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/after-resume.wav" 500 9 11
# The program's own stream, not ALSA's plug-in to the same server.
clients=$(pactl list sink-inputs | grep -i 'application.name' || true)
e2e_log "sound server clients: $clients"
if grep -qi alsa <<<"$clients"; then
  fail "the program plays through ALSA's plug-in to the sound server"
fi

e2e_stop_pid "$E2E_PULSE_PID" KILL
sleep 2
e2e_start_pulseaudio
# It tries again about once a second.
sleep 3
rm "$watching"
click_in_window "$window" 668 463
sleep 1
start_recording "$E2E_ARTIFACTS/after-restart.wav"
sleep 5
stop_recording
click_in_window "$window" 668 463
touch "$watching"
expect_steady_beats "$onsets" "$E2E_ARTIFACTS/after-restart.wav" 500 9 11
sleep 4

if [ -s "$E2E_DIR/busy-threads" ]; then
  fail "threads took more than 5 % of a core (thread, name, ticks in 2 s): $(tr '\n' ';' <"$E2E_DIR/busy-threads")"
fi
if grep -q RtAudio "$E2E_DIR/Sonteva.log"; then
  fail "the program fell back to ALSA or JACK: $(grep RtAudio "$E2E_DIR/Sonteva.log")"
fi
e2e_log "passed: window after $mapped ms, beats after the resume and after the restart, no busy thread"
