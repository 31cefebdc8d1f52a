#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it from the build folder, lintian finds no
# error in it, apt could install it, its AppStream metadata and desktop entries validate, each
# entry's command and icon are in the package, and both programs, unpacked into a folder of their
# own, start from there, find their samples and play beats that are recorded. The package is left in deb/ of the
# working folder (build/tests/package under ctest).
# Arguments: BUILD_DIR ONSETS
set -euo pipefail
build_dir=$1
onsets=$2
# shellcheck source=../e2e/session.sh
source "$(dirname "$0")/../e2e/session.sh"

start_session

rm -rf deb
cpack --config "$build_dir/CPackConfig.cmake" -B "$PWD/deb" >"$E2E_DIR/cpack.log" 2>&1 ||
  { cat "$E2E_DIR/cpack.log" >&2; fail "cpack did not build the package"; }
debs=(deb/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in deb/, found: ${debs[*]}"
deb=${debs[0]}
rm -rf deb/_CPack_Packages
e2e_log "built $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p' >&2

lintian --fail-on error --display-level '>=warning' "$deb" >&2 || fail "lintian reports errors in $deb"
# apt could install it on this machine, removing nothing (a simulation).
plan=$(apt-get install -s "$PWD/$deb" 2>&1) || { echo "$plan" >&2; fail "apt cannot install $deb"; }
! grep '^Remv ' <<<"$plan" || fail "installing $deb would remove packages"

root=$E2E_DIR/root
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >&2 ||
  fail "the AppStream metadata does not validate"
desktop-file-validate "$root"/usr/share/applications/*.desktop >&2 || fail "a desktop entry does not validate"

# Each entry: its command runs a program of the package, its icon is there in every size, its
# metadata names it.
for id in org.tiktavo.Sonteva org.tiktavo.Metronome; do
  entry=$root/usr/share/applications/$id.desktop
  [ -f "$entry" ] || fail "no desktop entry $id.desktop"
  command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$root/usr/bin/$command" ] && [ -f "$(readlink -f "$root/usr/bin/$command")" ] ||
    fail "$id.desktop runs $command, which is not a program in /usr/bin"
  [ "$(sed -n 's/^Icon=//p' "$entry")" = "$id" ] || fail "$id.desktop does not name the icon $id"
  for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
    identify -format '%wx%h' "$icon" 2>/dev/null | grep -qx "${size}x$size" ||
      fail "no ${size}x$size icon $id.png"
  done
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metadata of $id does not launch $id.desktop"
  man_page=$root/usr/share/man/man1/$command.1.gz
  zcat "$man_page" | grep -q "^\.B $command\$" || fail "no manual page for $command"
done
[ -f "$root/usr/share/doc/sonteva/copyright" ] || fail "no copyright file"

# Runs the unpacked COMMAND, waits for its window TITLE, checks that the window is matched to its
# desktop entry, starts the beat with PRESS (an xdotool command on the window) and records it.
play() {
  local command=$1 title=$2 id=$3 press=$4 window class
  start_program "$root/usr/bin/$command"
  window=$(wait_for_window "$title") || fail "$command from the package did not open its window"
  class=$(xprop -id "$window" WM_CLASS)
  [[ $class == *"\"$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$id.desktop")\""* ]] ||
    fail "the window's class ($class) is not the one $id.desktop names"
  sleep 1
  start_recording "$E2E_ARTIFACTS/$command.wav"
  # shellcheck disable=SC2086
  xdotool mousemove --sync --window "$window" $press
  sleep 5
  screenshot "$E2E_ARTIFACTS/$command.png" "$window"
  stop_recording
  stop_program
  read_onsets "$onsets" "$E2E_ARTIFACTS/$command.wav"
  holds 'count >= 6' count="${ONSETS[count]}" || fail "$command from the package played ${ONSETS[count]} beats in 5 s"
}

play sonteva "Tiktavo Sonteva \(Preview Version\)" org.tiktavo.Sonteva "668 463 click 1"
play metronome "^Tiktavo Metronom$" org.tiktavo.Metronome "106 452 mousedown 1 sleep 0.2 mouseup 1"
e2e_log "passed"
