#!/usr/bin/env bash
# Installs what is missing, builds the test suite with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer in ./build-asan (or $FERRODEX_ASAN_BUILD_DIR) and
# runs it. The first fault a sanitizer finds ends the test that hit it, so a use
# after free or undefined behaviour fails the run even where the normal build
# happens to pass.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${FERRODEX_ASAN_BUILD_DIR:-build-asan}"

# -O1 keeps the build and the run reasonably fast; the asserts stay on (no NDEBUG).
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DFERRODEX_BUILD_BENCH=OFF >/dev/null
bash scripts/check-packages.sh "$build"
cmake --build "$build" -j"$(nproc)"

# Every test process (and the simulated meter and command-line tool the tests
# start) inherits these. Leak checking stays on: the suite leaks nothing at exit,
# Qt's own caches included, so it needs no suppressions.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# llvm-symbolizer turns the reports' addresses into file and line.
export PATH="/usr/lib/llvm-14/bin:$PATH"
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

# The fuzz targets, a short run each: a clang build of its own (the core
# instrumented for libFuzzer), so it stays out of the main test command.
bash scripts/test-fuzz.sh
