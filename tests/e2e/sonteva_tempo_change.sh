#!/usr/bin/env bash
# Sonteva changes its tempo while it plays: started at 120, ">>" after five beats brings the beat
# from every 500 ms to every 461.538 ms (tempo 130) with no beat lost or sounded twice, and
# after STOP the window shows 130 as it does when ">>" is pressed at rest.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
onsets=$2
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# The tempo number, the tempo word and the tempo fader of a window shot, side by side.
tempo_display() {
  convert "$1" \( -clone 0 -crop 100x60+379+188 \) \( -clone 0 -crop 197x21+328+166 \) \
    \( -clone 0 -crop 222x22+320+253 \) -delete 0 +repage +append "$2"
}

# Pixels that differ between two images of one size.
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

start_session
start_program "$program_dir/Sonteva"
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
sleep 1

# How 130 looks at rest: ">>" from 120, then "<<" back to 120.
screenshot "$E2E_DIR/rest-120.png" "$window"
click_in_window "$window" 528 218
sleep 0.5
screenshot "$E2E_ARTIFACTS/rest-130.png" "$window"
click_in_window "$window" 328 218
sleep 0.5
screenshot "$E2E_DIR/back-120.png" "$window"
tempo_display "$E2E_DIR/rest-120.png" "$E2E_DIR/rest-120-display.png"
tempo_display "$E2E_ARTIFACTS/rest-130.png" "$E2E_DIR/rest-130-display.png"
tempo_display "$E2E_DIR/back-120.png" "$E2E_DIR/back-120-display.png"
[ "$(differing_pixels "$E2E_DIR/rest-120-display.png" "$E2E_DIR/rest-130-display.png")" != 0 ] ||
  fail "\">>\" at rest did not change the tempo display"
[ "$(differing_pixels "$E2E_DIR/rest-120-display.png" "$E2E_DIR/back-120-display.png")" = 0 ] ||
  fail "\"<<\" at rest did not bring the tempo display back to 120"

# START at 120, ">>" between the fifth and the sixth beat, then STOP after eight more seconds.
start_recording "$E2E_ARTIFACTS/tempo-change.wav"
sleep 0.5
click_in_window "$window" 668 463
sleep 2.75
click_in_window "$window" 528 218
sleep 8
click_in_window "$window" 668 463
sleep 0.5
stop_recording

# Each interval is ~500 (before), ~461.538 (after), or the one between them where the change
# fell; in that order, with enough of each to tell. The swing goes on at the new pace from
# where it was, so the interval where the change fell may come out anywhere between the two,
# also within a millisecond of the new one: the first interval after the 500s is that one.
intervals=$(onset_intervals "$onsets" "$E2E_ARTIFACTS/tempo-change.wav")
e2e_log "intervals: $(tr '\n' ' ' <<<"$intervals")"
verdict=$(awk '
  function near(x, i) { return x - i <= 1 && i - x <= 1 }
  { if (near($1, 500)) kind = "a";
    else if (last == "a" && $1 >= 60000 / 130 - 1 && $1 < 500) kind = "t";
    else if (near($1, 60000 / 130)) kind = "b"; else kind = "x"
    last = kind
    seq = seq kind
    if (kind == "a") { sa += $1; na++ } else if (kind == "b") { sb += $1; nb++ } }
  END { ok = seq ~ /^a+t?b+$/ && na >= 4 && nb >= 10 &&
          sa / na > 499.95 && sa / na < 500.05 && sb / nb > 461.488 && sb / nb < 461.588
        printf "%s %s 500-side=%.3f 461.5-side=%.3f\n", ok ? "ok" : "bad", seq, na ? sa / na : 0, nb ? sb / nb : 0 }' \
  <<<"$intervals")
e2e_log "intervals by kind (a ~500, t between, b ~461.538, x neither): $verdict"
[ "${verdict%% *}" = ok ] || fail "the beat did not go from 500 ms to 461.538 ms cleanly: $verdict"

# After STOP the window shows tempo 130, as ">>" at rest did.
sleep 0.5
screenshot "$E2E_ARTIFACTS/stopped-130.png" "$window"
tempo_display "$E2E_ARTIFACTS/stopped-130.png" "$E2E_DIR/stopped-130-display.png"
differing=$(differing_pixels "$E2E_DIR/rest-130-display.png" "$E2E_DIR/stopped-130-display.png")
[ "$differing" = 0 ] ||
  fail "after STOP the tempo display differs from 130 at rest in $differing pixels (see stopped-130.png)"
e2e_log "passed"
