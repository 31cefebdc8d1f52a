#!/usr/bin/env bash
# The set-up step of run.sh and test.sh keeps the JACK that a machine has. apt is asked what it
# would do (a simulation) on machines described by dpkg databases of our own: one with the JACK2
# server, one with JACK1's development files. On each, installing the build and test packages as
# setup.sh does must remove nothing, and the JACK that was there must stay.
# Arguments: SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d /tmp/setup-jack.XXXXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# apt-get on the machine whose dpkg database is DIR, simulating only.
apt_on() {
  local dir=$1 command=$2
  shift 2
  apt-get "$command" -s -o Dir::State::status="$dir/status" -o Dir::Cache::srcpkgcache="$work/srcpkgcache.bin" \
    -o Dir::Cache::pkgcache= "$@"
}

# The status entries of the packages that apt would install on the machine DIR for the named
# packages, marked installed.
installed_entries() {
  local dir=$1
  shift
  local plan versions
  plan=$(apt_on "$dir" install --no-install-recommends "$@") || fail "apt cannot install $* on $dir"
  mapfile -t versions < <(awk '/^Inst / { gsub(/[()]/, "", $3); print $2 "=" $3 }' <<<"$plan")
  apt-cache -o Dir::Cache::srcpkgcache="$work/srcpkgcache.bin" show "${versions[@]}" | awk '
    /^Package: / { if (seen[$2]++) skip = 1; else skip = 0 }
    /^$/ { if (!skip) print; skip = 0; next }
    skip { next }
    /^(Package|Version|Architecture|Multi-Arch|Essential|Depends|Pre-Depends|Provides|Conflicts|Breaks|Replaces|Maintainer):/ {
      print
      if ($1 == "Package:") print "Status: install ok installed"
      if ($1 == "Package:") print "Description: -"
    }'
}

# Makes a dpkg database in DIR on which the named packages and all they need are installed.
make_machine() {
  local dir=$1
  shift
  mkdir -p "$dir/updates" "$dir/info"
  : >"$dir/status"
  installed_entries "$dir" "$@" >"$dir/status.new"
  mv "$dir/status.new" "$dir/status"
}

# Prints what setup.sh's package step would do on the machine DIR (apt's simulation lines).
package_step() {
  local dir=$1
  (
    export DPKG_ADMINDIR=$dir
    # shellcheck source=../../scripts/setup.sh
    source "$source_dir/scripts/setup.sh"
    mapfile -t missing < <(missing_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
    [ ${#missing[@]} -gt 0 ] || return 0
    apt_on "$dir" "${APT_INSTALL[1]}" "${APT_INSTALL[@]:2}" "${missing[@]}"
  )
}

# A machine with the JACK2 server. apt left to itself would take it away for RtAudio's files: the
# machine shows the fault that the set-up must avoid.
make_machine "$work/jack2" jackd2
apt_on "$work/jack2" install --no-install-recommends librtaudio-dev | grep -q '^Remv jackd2 ' ||
  fail "the JACK2 machine does not show the fault: apt alone keeps jackd2 when installing librtaudio-dev"

# A machine with JACK1's development files.
make_machine "$work/jack1" libjack-dev

# machine, what must stay installed, the JACK development files expected afterwards
cases=(
  "jack2 jackd2 libjack-jackd2-dev"
  "jack1 libjack-dev libjack-dev"
)
for case in "${cases[@]}"; do
  read -r machine kept development <<<"$case"
  plan=$(package_step "$work/$machine") || fail "the package step fails on the $machine machine"
  if grep '^Remv ' <<<"$plan"; then
    fail "the package step removes packages on the $machine machine"
  fi
  grep -q "^Package: $kept\$" "$work/$machine/status" || fail "the $machine machine lacks $kept"
  grep -q "^Inst $development \|^Package: $development\$" <(echo "$plan"; cat "$work/$machine/status") ||
    fail "the $machine machine does not get $development"
  echo "$machine machine: keeps $kept, builds with $development, removes nothing"
done
