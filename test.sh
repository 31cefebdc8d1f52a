#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, and runs every test headless.
# SANITIZE=1 ./test.sh builds into build-sanitize/ with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
if [ "${SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON >/dev/null
  cmake --build build-sanitize -j2
  dir=build-sanitize
else
  build_project -DBUILD_TESTING=ON
  dir=build
fi
ctest --test-dir "$dir" --output-on-failure -j2
