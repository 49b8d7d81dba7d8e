#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite. Right after
# configuring it checks that every CMake package the build found comes from a
# package scripts/install-deps.sh installs, so a missing install step shows here
# and not only on a fresh machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${FERRODEX_BUILD_DIR:-build}"
bash scripts/build.sh --configure-only
bash scripts/check-packages.sh "$build"
bash scripts/build.sh
cd "$build"
ctest --output-on-failure -j"$(nproc)"
