#!/usr/bin/env bash
# Usage: tst_checkpackages.sh SOURCE_DIR BUILD_DIR
# Runs scripts/check-packages.sh on BUILD_DIR's cache with altered package lists:
# the guard must pass with the install list and with a list that reaches a needed
# package only through a dependency, and must fail, naming the package to add,
# when a needed package is left out.
set -uo pipefail
source_dir="$1"
build_dir="$2"
guard="$source_dir/scripts/check-packages.sh"

if ! grep -q '^Qt6OpenGL_DIR:PATH=/usr/' "$build_dir/CMakeCache.txt"; then
  echo "SKIP: this build did not find Qt6OpenGL under /usr (Qt is not Debian's)."
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash "$source_dir/scripts/install-deps.sh" --list >"$work/install-list"

failures=0
# check NAME EXPECTED_STATUS EXPECTED_TEXT LIST_FILE
check() {
  local name="$1" expected="$2" text="$3" list="$4" status
  bash "$guard" "$build_dir" "$list" >"$work/out" 2>&1
  status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $name: exit status $status, expected $expected"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$work/out"; then
    echo "FAIL: $name: the output does not name \"$text\""
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  else
    echo "PASS: $name"
  fi
}

check "the install list" 0 "" "$work/install-list"

grep -vx libqt6opengl6-dev "$work/install-list" >"$work/no-opengl"
check "without libqt6opengl6-dev" 1 "add to $work/no-opengl: libqt6opengl6-dev" "$work/no-opengl"
check "without libqt6opengl6-dev names the CMake package" 1 \
  "Qt6OpenGL (/usr/lib/x86_64-linux-gnu/cmake/Qt6OpenGL/Qt6OpenGLConfig.cmake)" "$work/no-opengl"

# qt6-base-dev (Qt6Core, Qt6Widgets...) comes in as a dependency of qt6-charts-dev;
# versions, comments and blank lines in the list are ignored.
printf '# the Qt modules only\nqt6-charts-dev\n\n  qt6-serialport-dev\nlibqt6opengl6-dev # OpenGL\n' \
  >"$work/qt-only"
check "qt6-base-dev through a dependency" 0 "" "$work/qt-only"

grep -vx -e qt6-serialport-dev -e libqt6opengl6-dev "$work/install-list" >"$work/two-missing"
check "two packages missing" 1 "libqt6opengl6-dev qt6-serialport-dev" "$work/two-missing"

[ "$failures" -eq 0 ]
