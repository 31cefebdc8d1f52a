#!/usr/bin/env bash
# Both programs on a screen of twice the density (QT_SCALE_FACTOR=2): the window is twice as
# large, and its pictures are drawn at that density, not enlarged: along the edges of the weight,
# the maker's plate and the logo, the blocks of 2 x 2 screen pixels that make one logical pixel
# hold more than two grey levels, at rest and with the weight swinging; the plain program at 1.5.
# Arguments: PROGRAM_DIR ONSETS CLICKTRACK
set -euo pipefail
program_dir=$1
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

export E2E_SCREEN=2000x1300x24
start_session

# Prints "edges rich" for a detail of a screenshot: the 2 x 2 blocks at even coordinates whose
# grey levels span more than 24 (an edge runs through them), and how many of those hold more than
# two distinct levels. Enlarging a picture pixel by pixel leaves every block one level.
edge_blocks() {
  local file=$1 area=$2
  convert "$file" -crop "$area" +repage -colorspace Gray -depth 8 txt:- | awk '
    NR > 1 {
      split($1, xy, /[,:]/)
      level = $2; gsub(/[()]/, "", level); split(level, c, ",")
      key = int(xy[1] / 2) "," int(xy[2] / 2)
      v = c[1] + 0
      if (!(key in lo) || v < lo[key]) lo[key] = v
      if (!(key in hi) || v > hi[key]) hi[key] = v
      if (!((key, v) in seen)) { seen[key, v] = 1; levels[key]++ }
    }
    END {
      for (key in lo) if (hi[key] - lo[key] > 24) { edges++; if (levels[key] > 2) rich++ }
      printf "%d %d\n", edges, rich
    }'
}

# Fails unless at least MIN_EDGES edge blocks lie in the detail and more than 40 % of them are rich.
expect_drawn_detail() {
  local file=$1 area=$2 what=$3 min_edges=$4 edges rich
  read -r edges rich < <(edge_blocks "$file" "$area")
  e2e_log "$what ($area): $edges edge blocks, $rich with more than two grey levels"
  holds 'edges >= m && rich * 10 > edges * 4' edges="$edges" rich="$rich" m="$min_edges" ||
    fail "$what is not drawn at twice the density: $rich of $edges edge blocks with more than two grey levels"
}

window_size() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

QT_SCALE_FACTOR=2 start_program "$program_dir/Sonteva"
sonteva=$PROGRAM_PID
window=$(wait_for_window "Tiktavo Sonteva \(Preview Version\)") || fail "the window did not open"
sleep 1
size=$(window_size "$window")
[ "$size" = 1580x1018 ] || fail "at twice the density the window is $size, not 1580x1018"
screenshot "$E2E_ARTIFACTS/sonteva-at-rest.png" "$window"
# The weight at rest at (138, 131), the maker's plate on the base, the logo at (310, 5): in
# screen pixels, twice those.
expect_drawn_detail "$E2E_ARTIFACTS/sonteva-at-rest.png" 64x64+276+262 "the weight at rest" 60
expect_drawn_detail "$E2E_ARTIFACTS/sonteva-at-rest.png" 336x128+141+760 "the maker's plate" 500
expect_drawn_detail "$E2E_ARTIFACTS/sonteva-at-rest.png" 480x120+620+10 "the logo" 500

# Swinging: the weight is copied onto the picture by its mask and sprite, at the same density.
click_in_window "$window" 1336 926
sleep 1.7
screenshot "$E2E_ARTIFACTS/sonteva-swinging.png" "$window"
expect_drawn_detail "$E2E_ARTIFACTS/sonteva-swinging.png" 480x110+70+250 "the swinging weight" 60
click_in_window "$window" 1336 926
stop_program "$sonteva"

QT_SCALE_FACTOR=2 start_program "$program_dir/Metronome"
metronome=$PROGRAM_PID
window=$(wait_for_window "^Tiktavo Metronom$") || fail "the plain window did not open"
sleep 1
size=$(window_size "$window")
[ "$size" = 616x1016 ] || fail "at twice the density the plain window is $size, not 616x1016"
screenshot "$E2E_ARTIFACTS/metronome-at-rest.png" "$window"
expect_drawn_detail "$E2E_ARTIFACTS/metronome-at-rest.png" 64x64+276+266 "the plain window's weight" 60
expect_drawn_detail "$E2E_ARTIFACTS/metronome-at-rest.png" 216x60+182+748 "the plain window's lamps" 60
stop_program "$metronome"

# At one and a half times the density the window keeps its logical size too.
QT_SCALE_FACTOR=1.5 start_program "$program_dir/Metronome"
window=$(wait_for_window "^Tiktavo Metronom$") || fail "the plain window did not open at 1.5"
sleep 1
size=$(window_size "$window")
[ "$size" = 462x762 ] || fail "at one and a half times the density the plain window is $size, not 462x762"
screenshot "$E2E_ARTIFACTS/metronome-at-1.5.png" "$window"
