#!/usr/bin/env bash
# Usage: build.sh [--configure-only | TARGET...]
# Configures Ferrodex in ./build (or $FERRODEX_BUILD_DIR) and builds the given
# targets, or everything (the tests and benchmarks included) when none is given.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${FERRODEX_BUILD_DIR:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = --configure-only ]; then
  exit 0
fi
if [ $# -gt 0 ]; then
  cmake --build "$build" -j"$(nproc)" --target "$@"
else
  cmake --build "$build" -j"$(nproc)"
fi
