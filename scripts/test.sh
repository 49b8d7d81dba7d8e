#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite. Right after
# configuring it checks that every CMake package the build found comes from a
# package scripts/install-deps.sh installs, so a missing install step shows here
# and not only on a fresh machine. Last, a short form of the random-kill torture
# (scripts/torture-recovery.sh) with the optional packages it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${FERRODEX_BUILD_DIR:-build}"
bash scripts/build.sh --configure-only
bash scripts/check-packages.sh "$build"
bash scripts/build.sh
(cd "$build" && ctest --output-on-failure -j"$(nproc)")
# The recovery copy through the real windows: a few rounds of the random-kill
# torture, on a virtual display driven with xdotool.
bash scripts/install-optional.sh
bash scripts/torture-recovery.sh --rounds 4
