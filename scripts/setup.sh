# Shared by run.sh and test.sh: install what is missing, configure and build.
# Sourced, not run: the caller sets -euo pipefail.

# True when the package is installed (dpkg's database: DPKG_ADMINDIR when set).
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# RtAudio's development files depend on JACK's, which apt by itself satisfies with JACK1's; JACK1
# takes the place of an installed JACK2 server. JACK2's files are chosen unless JACK1's library is
# there already, so the JACK that the machine has stays.
jack_development_package() {
  if installed libjack0; then echo libjack-dev; else echo libjack-jackd2-dev; fi
}

BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libpulse-dev "$(jack_development_package)" librtaudio-dev libsndfile1-dev libsamplerate0-dev
  fonts-liberation
  pulseaudio libpulse0
)
TEST_PACKAGES=(
  libgtest-dev
  xvfb xauth xdotool x11-utils openbox imagemagick
  pulseaudio-utils libxtst-dev libxext-dev libxdamage-dev
  weston xwayland qt6-wayland
  # GNOME's and KDE's compositors, headless, KDE's window frames, and the bindings that drive
  # mutter's input.
  mutter kwin-wayland kwin-style-breeze python3-gi
  dpkg-dev file lintian appstream desktop-file-utils
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  # The typefaces of the artwork drawing tool (assets/README.md), built with the tests.
  fonts-dancingscript fonts-urw-base35
)

# How packages are installed: no questions, no recommended extras, and never by removing an
# installed package (apt-get stops instead).
APT_INSTALL=(apt-get install -y -qq --no-install-recommends --no-remove)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Prints those of the named packages that are not installed, one a line.
missing_packages() {
  local -A have=()
  local pkg status
  while IFS=$'\t' read -r pkg status; do
    [ "$status" = "install ok installed" ] && have[$pkg]=1
  done < <(dpkg-query -W -f='${Package}\t${Status}\n' "$@" 2>/dev/null || true)
  for pkg in "$@"; do
    [ -n "${have[$pkg]:-}" ] || echo "$pkg"
  done
}

# Installs, through apt-get, those of the named packages that are not installed yet.
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive "${APT_INSTALL[@]}" "${missing[@]}"
}

# Configures build/ (Release, Ninja) with the given cmake options. Ninja tells in a fraction of a
# second that nothing needs building; a build folder that another generator made is configured
# anew.
configure_project() {
  if [ -f build/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' build/CMakeCache.txt; then
    rm -rf build/CMakeCache.txt build/CMakeFiles
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# Configures build/ with the given cmake options, then builds everything in it.
build_project() {
  configure_project "$@"
  cmake --build build -j2
}

# Builds only the named target in build/. A build folder that Ninja builds is not configured
# again: the build does that itself when a CMakeLists.txt changed. A new one is configured
# without the tests, which ./test.sh turns on.
build_target() {
  grep -qsx 'CMAKE_GENERATOR:INTERNAL=Ninja' build/CMakeCache.txt || configure_project -DBUILD_TESTING=OFF
  cmake --build build -j2 --target "$1"
}
