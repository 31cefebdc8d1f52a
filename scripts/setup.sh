# Shared by run.sh and test.sh: install what is missing, configure and build.
# Sourced, not run: the caller sets -euo pipefail.

BUILD_PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpulse-dev librtaudio-dev libsndfile1-dev libsamplerate0-dev
  libgtest-dev fonts-liberation libxtst-dev
  pulseaudio libpulse0
)
TEST_PACKAGES=(
  xvfb xauth xdotool x11-utils openbox imagemagick
  pulseaudio-utils
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs, through apt-get, those of the named packages that are not installed yet.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds into build/ (Release). Extra arguments go to cmake's configure step.
build_project() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build build -j2
}
