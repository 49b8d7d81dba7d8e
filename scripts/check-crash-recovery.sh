#!/usr/bin/env bash
# Crash recovery as a user meets it: the real application on a virtual display,
# driven with the keyboard (xdotool) against ferrodex-meter-sim. Two QM5T samples
# are accepted, the application is killed with kill -9, started again, and the
# restore question is answered Yes; then a QM5L core log of five readings, two
# of them awaiting drift correction, the same way, whose restore must name those
# two. Each restored data set is saved and must hold what the recovery file held
# when the application was killed; closing it then removes the recovery file.
#
#   bash scripts/check-crash-recovery.sh [DISPLAY] [SHOTS]
#
# DISPLAY is a free X display number for Xvfb, with or without its colon (77 or
# :77; the first free one from :90 on unless given); screenshots of the restore
# question and the restored window go to the folder SHOTS when it is given.
# Needs Xvfb and xdotool (scripts/install-optional.sh installs them), openbox for
# window frames and focus, and a build of ferrodex, ferrodex-meter-sim and
# ferrodex-cli (FERRODEX_BUILD_DIR, build by default).
# The application's settings, log and recovery file live in a temporary folder:
# the user's own are not touched. Exit code 0 when every check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${FERRODEX_BUILD_DIR:-build}")"
source scripts/lib/display.sh
choose_display "${1:-}"
shots="${2:-}"
source scripts/lib/session.sh
check_session_tools

work="$(mktemp -d)"
pids=()
app=""
finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${device:-}" ] && drop_stale_port_lock "$device"
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAILED: $*" >&2
  shot failure
  echo "--- windows" >&2; xdotool search --name . getwindowname %@ >&2 2>/dev/null || true
  [ -n "$app" ] && ps -o pid,stat,wchan:30,cmd -p "$app" >&2
  [ -f "$log" ] && { echo "--- activity log" >&2; tail -n 30 "$log" >&2; }
  [ -s "$work/app.log" ] && { echo "--- application output" >&2; tail -n 30 "$work/app.log" >&2; }
  exit 1
}

start_session

kill_app() {
  [ -f "$recovery" ] || fail "no recovery file before the kill"
  "$cli" sus csv "$recovery" >"$work/before.csv" || fail "the recovery file does not read"
  echo "kill -9 $app"
  kill -9 "$app"
  wait "$app" 2>/dev/null || true
  app=""
  [ -f "$recovery" ] || fail "the recovery file went with the application"
  "$cli" sus check "$recovery"
}
# Starts again and answers the restore question Yes, once the log shows that it
# names each of the lines given after the window `1` to wait for next and the
# name `2` of its screenshot.
restore() {
  local window="$1" name="$2" before
  shift 2
  start_app
  wait_window '^Warning$'
  shot "$name-question"
  grep -q 'Ferrodex ended while a data set was open' "$log" || fail "no restore question"
  for line in "$@"; do
    grep -qF -- "$line" "$log" || fail "the question does not say \"$line\""
  done
  before="$(count 'answer: \[Warning\] Yes')"
  xdotool key Return
  wait_log 'answer: \[Warning\] Yes' 1 "$before"
  wait_window "$window"
}
# Saves the restored data set, compares it with the recovery file's rows, and
# closes it: the recovery file must go.
save_compare_close() {
  local saved="$work/$1.sus" reference="$2" before
  before="$(count 'status: Data saved')"
  xdotool key ctrl+s
  wait_window '^Save As$'
  xdotool type --delay 10 "$saved"
  xdotool key Return
  wait_log 'status: Data saved' 1 "$before"
  "$cli" sus csv "$saved" >"$work/after.csv"
  diff "$work/before.csv" "$work/after.csv" || fail "the restored data set differs"
  "$cli" sus check "$saved" | grep -qF "$reference" || fail "the batch reference was not restored"
  xdotool key ctrl+w
  sleep 1
  [ ! -f "$recovery" ] || fail "the recovery file is still there after Close"
  xdotool key ctrl+q
  wait "$app" 2>/dev/null || true
  app=""
}

echo "QM5T: two samples, kill -9, restore"
start_meter sa # the first air of each sample is the last air before it
start_app
new_data_set 3 'Lake 7, core B'
measure_sample S1
measure_sample S2
kill_app
grep -q '^S1,25.0' "$work/before.csv" && grep -q '^S2,25.0' "$work/before.csv" \
  || fail "the recovery file lacks a sample: $(cat "$work/before.csv")"
restore '^QM5T Batch Lake 7, core B$' qm5t 'Sensor: QM5T' 'Batch reference: Lake 7, core B' \
  'Readings: 2'
shot qm5t-restored
save_compare_close qm5t 'Lake 7, core B'

echo "QM5L: three readings corrected, two not, kill -9, restore"
start_meter sssass # three places, the air of the correction pass, two places
start_app
new_data_set 1 'Core 12' profile
measure_place
measure_place
measure_place
apply_corrections '^QM5L Core Core 12$'
measure_place
measure_place
kill_app
[ "$(grep -c ',25.0' "$work/before.csv")" -eq 5 ] \
  || fail "the recovery file lacks a reading: $(cat "$work/before.csv")"
restore '^Warning$' qm5l 'Sensor: QM5L' 'Batch reference: Core 12' 'Readings: 5'
shot qm5l-uncorrected
grep -qF 'Depth 75 to 100 mm (rows 4 to 5)' "$log" \
  || fail "the readings awaiting correction were not named"
xdotool key Return
wait_window '^QM5L Core Core 12$'
shot qm5l-restored
save_compare_close qm5l 'Core 12'

echo "PASSED: the data sets killed with the application were restored whole"
