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
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-optional.sh)" >&2; exit 2; }
done
for program in src/ferrodex tools/meter-sim/ferrodex-meter-sim tools/ferrodex-cli; do
  [ -x "$build/$program" ] || { echo "$build/$program is not built" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
app=""
finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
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

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
if ! kill -0 "$xvfb" 2>/dev/null || ! xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
if command -v openbox >/dev/null; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # Windows mapped while the window manager starts may stay unmanaged.
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
export LC_ALL=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME/Ferrodex" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
folder="$XDG_DATA_HOME/Ferrodex"
log="$folder/ferrodex.log"
recovery="$folder/recovery.sus"
cli="$build/tools/ferrodex-cli"
sim=""

# A simulated meter whose measures read air (a) or a sample of 25 (s) in the
# order of `1`, repeated; the application's COM1 is pointed at it.
start_meter() {
  [ -n "$sim" ] && { kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; }
  rm -f "$work/device"
  "$build/tools/meter-sim/ferrodex-meter-sim" --pattern "$1" --sample 25 \
    >"$work/device" 2>>"$work/sim.log" &
  sim=$!
  pids+=("$sim")
  for _ in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
  device="$(head -n1 "$work/device")"
  [ -n "$device" ] || { cat "$work/sim.log" >&2; exit 2; }
  printf '[Startup]\nCom=1\nComDevice1=%s\n' "$device" >"$XDG_CONFIG_HOME/Ferrodex/Ferrodex.ini"
}
start_app() {
  "$build/src/ferrodex" >>"$work/app.log" 2>&1 &
  app=$!
}
# Waits for a visible window whose title matches, and gives it the focus.
wait_window() {
  local id=""
  for _ in $(seq 300); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window \"$1\""
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
  sleep 0.3
}
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
# Waits until the activity log holds `2` more lines matching `1` than `3`.
wait_log() {
  local pattern="$1" more="$2" before="$3"
  for _ in $(seq 600); do
    [ "$(count "$pattern")" -ge $((before + more)) ] && return 0
    sleep 0.1
  done
  fail "the log did not show \"$pattern\""
}
shot() {
  if [ -n "$shots" ] && command -v import >/dev/null; then
    mkdir -p "$shots"
    import -window root "$shots/$1.png"
  fi
}
# New Data File for the sensor (`1`: its place in the menu, from 0), the
# reference `2` typed in the setup dialog; returns once the opening reset and
# zero are done. The profile setup dialogs have no default button (Enter in a
# box does not confirm them): OK, left of Cancel in the bottom right corner, is
# clicked.
new_data_set() {
  local closed
  local tries
  # A menu opened before the window takes keys stays shut: tried again.
  for tries in 1 2 3; do
    wait_window '^Kestrand Instruments Ferrodex$'
    xdotool key alt+f
    sleep 0.3
    xdotool key n
    sleep 0.3
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    for _ in $(seq 30); do
      xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1 && break 2
      sleep 0.1
    done
    xdotool key Escape Escape Escape
  done
  wait_window '^Warning$'
  xdotool key Return
  wait_window 'Sensor Setup$'
  xdotool type --delay 20 "$2"
  if [ "${3:-}" = profile ]; then
    local id WIDTH HEIGHT
    id="$(xdotool search --onlyvisible --name 'Sensor Setup$' | tail -n1)"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" $((WIDTH - 138)) $((HEIGHT - 23)) click 1
  else
    xdotool key Return
  fi
  wait_window '^Warning$'
  closed="$(count 'portOut: closed')"
  xdotool key Return
  wait_log 'portOut: closed' 2 "$closed"
  sleep 0.3
}
# A batch sample through the averaged measurement dialog: sample, last air,
# the Confirm question, Save.
measure_sample() {
  local closed
  xdotool type --delay 20 "$1"
  closed="$(count 'portOut: closed')"
  xdotool key F9
  wait_window "^Measurement for Sample $1\$"
  xdotool key F9
  wait_log 'portOut: closed' 1 "$closed"
  xdotool key F10
  wait_log 'portOut: closed' 2 "$closed"
  wait_window '^Confirm$'
  xdotool key Return
  sleep 0.3
  xdotool key F11
  sleep 0.5
}
# A profile reading at the place in the depth box (Measure, F9).
measure_place() {
  local closed
  closed="$(count 'portOut: closed')"
  xdotool key F9
  wait_log 'portOut: closed' 1 "$closed"
  sleep 0.2
}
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
closed="$(count 'portOut: closed')"
xdotool key F10
wait_window '^Warning$'
xdotool key Return
wait_log 'portOut: closed' 1 "$closed"
wait_log 'status: Air reading completed and drift correction applied' 1 0
wait_window '^QM5L Core Core 12$'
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
