#!/usr/bin/env bash
# Regenerates the sample library in Sounds/ (or in the folder given as the first argument).
# The percussion comes from samplesynth; the counting voices are spoken by espeak-ng and
# shaped with sox, then trimmed, faded and normalised by samplesynth. Needs espeak-ng and sox
# (apt-get install espeak-ng sox); building and testing the programs does not.
# BUILD_DIR names the build folder that holds tools/samplesynth (default: build).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/Sounds}
build=${BUILD_DIR:-$root/build}

for tool in espeak-ng sox cmake; do
  command -v "$tool" >/dev/null || { echo "make-sounds: $tool is missing" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j2 --target samplesynth >/dev/null
synth=$build/tools/samplesynth

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$out"
"$synth" drums "$out"

# Plain counts peak lower than accented ones. Accented counts are also spoken higher, and
# shaped: a compressor lifts their quieter parts, a treble shelf brightens them, and a limiter
# tames single peaks so that the peak normalisation leaves them loud.
plain_peak_db=-6
accent_peak_db=-1
longest_word_ms=600
# sox's compand takes comma-separated times and transfer points.
# shellcheck disable=SC2054
brighter=(compand 0.003,0.08 6:-60,-60,-30,-14,0,-6 0 -90 0.003 treble +8 3000
  gain -n compand 0,0.04 3:-15,-15,0,-7 0 -90 0.002)

# speak FOLDER NUMBER WORD PITCH ACCENT_PITCH "ESPEAK_ARGS" "SOX_EFFECTS"
speak() {
  local folder=$1 number=$2 word=$3 pitch=$4 accent_pitch=$5
  local -a voice effects
  read -r -a voice <<<"$6"
  read -r -a effects <<<"$7"
  local raw=$work/raw.wav shaped=$work/shaped.wav
  mkdir -p "$out/Count/$folder"

  espeak-ng "${voice[@]}" -p "$pitch" -w "$raw" "$word"
  sox -D "$raw" -e floating-point -b 32 "$shaped" vol 0.25 rate -v 44100 "${effects[@]}"
  "$synth" finish "$shaped" "$out/Count/$folder/$number.wav" "$plain_peak_db" "$longest_word_ms"

  espeak-ng "${voice[@]}" -p "$accent_pitch" -w "$raw" "$word"
  sox -D "$raw" -e floating-point -b 32 "$shaped" vol 0.25 rate -v 44100 "${effects[@]}" "${brighter[@]}"
  "$synth" finish "$shaped" "$out/Count/$folder/${number}a.wav" "$accent_peak_db" "$longest_word_ms"
}

german=(eins zwei drei vier fünf sechs sieben acht)
english=(one two three four five six seven eight)
for i in "${!german[@]}"; do
  n=$((i + 1))
  # Tikta: a plain German voice.
  speak Tikta "$n" "${german[$i]}" 50 72 "-v de -s 190" ""
  # Englisch: a British English voice.
  speak Englisch "$n" "${english[$i]}" 55 75 "-v en -s 185" ""
  # Computer: a flat, buzzing synthetic voice with a metallic comb and a fast tremolo.
  speak Computer "$n" "${german[$i]}" 30 40 "-v de+robosoft -s 170" \
    "overdrive 6 0 echo 0.5 1 4 0.5 7 0.3 tremolo 45 70"
done
