#!/usr/bin/env bash
# Usage: tst_display.sh SOURCE_DIR
# choose_display (scripts/lib/display.sh), which the scripts that drive windows on
# Xvfb use: a display number given with or without its colon comes out with it,
# a display in use or a text that is no number ends the script, and without a
# number the first free display from :90 on is taken. The X lock files are made
# in a folder of the test's own.
set -uo pipefail
library="$1/scripts/lib/display.sh"

locks="$(mktemp -d)"
trap 'rm -rf "$locks"' EXIT
mkdir "$locks/.X11-unix"
touch "$locks/.X90-lock" "$locks/.X11-unix/X91" "$locks/.X78-lock"

failures=0
# check ARGUMENT EXPECTED_STATUS EXPECTED_OUTPUT: runs choose_display ARGUMENT in
# a shell of its own (it exits on refusal) and compares its status and `display`.
check() {
  local argument="$1" expected_status="$2" expected="$3" out status
  out="$(X_LOCK_FOLDER="$locks" bash -c \
    'source "$1"; choose_display "$2"; echo "$display"' _ "$library" "$argument" 2>/dev/null)"
  status=$?
  if [ "$status" -ne "$expected_status" ] || [ "$out" != "$expected" ]; then
    echo "FAIL: choose_display \"$argument\": status $status, display \"$out\";" \
      "expected status $expected_status, display \"$expected\""
    failures=$((failures + 1))
  fi
}

check 77 0 :77
check :77 0 :77
check 0 0 :0
# In use, given either way.
check 78 2 ""
check :78 2 ""
# :90 has a lock file and :91 a socket: the first free one is :92.
check "" 0 :92
check abc 2 ""
check :7a 2 ""
check ::77 2 ""

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "PASS"
