#!/usr/bin/env bash
# Usage: test-fuzz.sh [SECONDS]
# Builds the libFuzzer targets with clang in ./build-fuzz (or
# $FERRODEX_FUZZ_BUILD_DIR) and runs each for SECONDS (30 unless given, or
# $FERRODEX_FUZZ_SECONDS), one after another, under AddressSanitizer and
# UndefinedBehaviorSanitizer. Each target starts from its seeds and from what
# earlier runs found (build-fuzz/corpus/TARGET); an input that breaks a rule or
# crashes is kept as build-fuzz/findings/TARGET-crash-* and fails the run. The
# README's "Fuzzing the readers" gives the long runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${FERRODEX_FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${1:-${FERRODEX_FUZZ_SECONDS:-30}}"
targets=(fuzz_datafile fuzz_recoverynotes fuzz_meterreply fuzz_settings fuzz_numbertext)

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFERRODEX_BUILD_FUZZ=ON -DFERRODEX_BUILD_TESTS=OFF -DFERRODEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS="malloc_context_size=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export PATH="/usr/lib/llvm-14/bin:$PATH"
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  seeds="fuzz/seeds/$name"
  [ "$name" = datafile ] && seeds="tests/datafile/golden"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  # -timeout: one input that takes longer than 10 s is a hang.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" "$corpus" "$seeds" \
      >"$build/findings/$name.log" 2>&1; then
    tail -n 40 "$build/findings/$name.log"
    echo "FAIL: $target found an input that breaks it (in $build/findings)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$build/findings/$name.log" || true
done
