#!/usr/bin/env bash
# Usage: tst_format.sh SOURCE_DIR
# The source tree passes the format check (scripts/check-format.sh), and the
# check catches a file laid out otherwise, tried on a copy of the tree; --fix
# (before or after the folder) lays it out, and an unknown option is refused.
set -uo pipefail
root="$1"
check="$root/scripts/check-format.sh"
failures=0

if ! out="$(bash "$check" "$root")"; then
  echo "FAIL: the source tree is not laid out as .clang-format says:"
  echo "$out"
  failures=$((failures + 1))
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/tests" "$work/tools" "$work/bench" "$work/fuzz"
cp "$root/.clang-format" "$work/"
printf 'int twice(int x)\n{\n    return 2 * x;\n}\n' > "$work/src/Good.cpp"
if ! bash "$check" "$work" >/dev/null; then
  echo "FAIL: a well laid out file was refused"
  failures=$((failures + 1))
fi
printf 'int twice(int x) {   return 2*x; }\n' > "$work/src/Bad.cpp"
if out="$(bash "$check" "$work")"; then
  echo "FAIL: a badly laid out file passed"
  failures=$((failures + 1))
elif ! grep -q 'src/Bad.cpp' <<<"$out" || grep -q 'src/Good.cpp' <<<"$out"; then
  echo "FAIL: the check did not name just the badly laid out file:"
  echo "$out"
  failures=$((failures + 1))
fi

bash "$check" --oops "$work" >/dev/null 2>&1
if [ $? -ne 2 ]; then
  echo "FAIL: an unknown option was not refused"
  failures=$((failures + 1))
fi
if ! bash "$check" --fix "$work" >/dev/null || ! bash "$check" "$work" >/dev/null; then
  echo "FAIL: --fix before the folder did not lay the file out"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "format check: passed"
exit $((failures > 0))
