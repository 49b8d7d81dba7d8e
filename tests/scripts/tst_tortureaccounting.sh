#!/usr/bin/env bash
# Usage: tst_tortureaccounting.sh SOURCE_DIR
# The torture's accounting of a round (scripts/lib/torture-accounting.sh) on a
# round that restored a QM5L data set of six rows (three not drift-corrected),
# saved it under a name and was killed while closing it. The close removes the
# recovery file and then logs the removal: a kill between the two leaves no
# recovery file and no "removed" line. The rows are then in the saved file,
# not lost. A recovery file missing without a close, or a saved file missing a
# row, is still a loss. The command-line tool is a stand-in that prints a
# ".sus" file of the test (which holds the CSV text the tool would give).
set -uo pipefail
library="$1/scripts/lib/torture-accounting.sh"

top="$(mktemp -d)"
trap 'rm -rf "$top"' EXIT
# shellcheck disable=SC2016
printf '#!/bin/sh\n[ "$1 $2" = "sus csv" ] && exec cat "$3"\nexit 2\n' >"$top/cli"
chmod +x "$top/cli"

rows_csv() { printf 'Depth (mm),Reading\n'; for row in "$@"; do printf '%s,25.0\n' $(((row - 1) * 25)); done; }

# The round's log up to "status: Data saved", and what follows it.
log_until_saved() {
  cat <<'LOG'
2026-12-13T17:39:45.488 start: Ferrodex 2.44
2026-12-13T17:39:45.550 message: [Warning] Ferrodex ended while a data set was open, and kept a copy of it:\r\n\r\nSensor: QM5L\r\nBatch reference: Core 53\r\nReadings: 6\r\n\r\nIt had not been saved.\r\n\r\nRestore this data set now? (Yes/No)
2026-12-13T17:39:45.992 answer: [Warning] Yes
2026-12-13T17:39:46.003 status: 
2026-12-13T17:39:46.003 recovery: restored QM5L "Core 53", 6 readings
2026-12-13T17:39:46.003 status: Data set restored: not saved yet
2026-12-13T17:39:46.003 message: [Warning] These readings had not been drift-corrected when Ferrodex ended. The meter's zero has moved since, so they cannot be corrected now:\r\n\r\nDepth 75 to 125 mm (rows 4 to 6)\r\n\r\nThey are marked in the table. (OK)
2026-12-13T17:39:46.502 answer: [Warning] OK
2026-12-13T17:39:47.826 status: Data saved
LOG
}
closing_began='2026-12-13T17:39:47.977 status: '
closed="2026-12-13T17:39:47.980 recovery: /x/recovery.sus removed: the data set was closed
2026-12-13T17:39:47.981 status: "

failures=0
# check NAME TAIL RECOVERY_ROWS SAVED_ROWS EXPECTED_FIGURES EXPECTED_DIFFERENCES:
# accounts round 54 whose log is the restore and Save followed by the lines
# TAIL, with a recovery file of RECOVERY_ROWS ("absent": none) and a saved file
# of SAVED_ROWS. The figures are "expected restored lost extra in-saved-file".
check() {
  local name="$1" tail="$2" recovery_rows="$3" saved_rows="$4" want_figures="$5" want_diff="$6"
  local work="$top/$name" figures differences
  mkdir -p "$work"
  { log_until_saved; [ -n "$tail" ] && printf '%s\n' "$tail"; } >"$work/segment.log"
  printf 'profile\n1\t0,25.0\tcorrected\n2\t25,25.0\tcorrected\n3\t50,25.0\tcorrected\n4\t75,25.0\tuncorrected\n5\t100,25.0\tuncorrected\n6\t125,25.0\tuncorrected\n' >"$work/expect"
  rows_csv 1 2 3 4 5 6 >"$work/recovery-before.csv"
  # shellcheck disable=SC2086
  rows_csv $saved_rows >"$work/saved-54.sus"
  # shellcheck disable=SC2086
  [ "$recovery_rows" = absent ] || rows_csv $recovery_rows >"$work/recovery.sus"
  differences="$(export work recovery="$work/recovery.sus" cli="$top/cli" drift_slack=1.1
    bash -c 'source "$1"; account_round 54 63588.1' _ "$library" | sort)"
  figures="$(cat "$work/round-figures" 2>/dev/null)"
  if [ "$figures" != "$want_figures" ] || [ "$differences" != "$want_diff" ]; then
    echo "FAIL: $name: figures \"$figures\", differences:"
    echo "${differences:-  (none)}"
    echo "  expected figures \"$want_figures\", differences:"
    echo "${want_diff:-  (none)}"
    failures=$((failures + 1))
  fi
}

# Killed between the removal and its log line: the rows are in the saved file.
check closing "$closing_began" absent "1 2 3 4 5 6" "6 0 0 0 6" ""
# The data set is closed: the next start has nothing to offer or expect.
if [ -s "$top/closing/expect" ] || [ -s "$top/closing/recovery.csv" ]; then
  echo "FAIL: closing: the rows of the closed data set are still expected"
  failures=$((failures + 1))
fi
# The close logged in full: nothing is expected of the recovery file.
check closed "$closing_began
$closed" absent "1 2 3 4 5 6" "0 0 0 0 0" ""
# Killed before the close reached the file: it holds the rows.
check before-removal "$closing_began" "1 2 3 4 5 6" "1 2 3 4 5 6" "6 6 0 0 0" ""
# Nothing began to close the data set, yet the recovery file is gone.
check no-close "" absent "1 2 3 4 5 6" "6 0 6 0 0" "$(for r in 1 2 3 4 5 6; do
  echo "differ: row $r lost ($(((r - 1) * 25)),25.0)"; done | sort)"
# Closed after a Save that lacked row 5: rows are taken by their place in the
# file, so row 5 differs and row 6 is lost.
check saved-short "$closing_began" absent "1 2 3 4 6" "6 0 1 0 5" "$(printf '%s\n' \
  'differ: row 5 is 125,25.0, logged 100,25.0' 'differ: row 6 lost (125,25.0)' \
  'differ: the saved data set is not the recovery file it was restored from' | sort)"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "PASS"
